#include "UrlFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

UrlFetch::UrlFetch(QObject* parent) : QObject(parent) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (reply_)
            reply_->abort();
    });
    failSoon_.setSingleShot(true);
    failSoon_.setInterval(0);
    connect(&failSoon_, &QTimer::timeout, this, [this] { emit finished(false); });
}

UrlFetch::~UrlFetch() {
    if (QNetworkReply* reply = std::exchange(reply_, nullptr))
        reply->disconnect(this);
    manager_.reset(); // with the replies it still holds
    if (out_)
        out_->cancelWriting();
}

void UrlFetch::drop() {
    timeout_.stop();
    failSoon_.stop();
    if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (out_)
        out_->cancelWriting();
    out_.reset();
    // A manager per fetch, as each fetch stands alone: no connection is kept for a later one.
    // Later, as this may run inside one of its replies' signals.
    if (manager_)
        manager_.release()->deleteLater();
}

void UrlFetch::start(const QString& url, const QString& path, int timeoutMs, qint64 maxBytes) {
    drop();
    maxBytes_ = maxBytes;
    stored_ = 0;
    tooLarge_ = false;
    writeFailed_ = false;
    out_ = std::make_unique<QSaveFile>(path);
    if (!out_->open(QIODevice::WriteOnly)) {
        out_.reset();
        failSoon_.start();
        return;
    }
    manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (reply_ && !store(reply_->readAll()))
            reply_->abort();
    });
    // A length announced beyond the bound fails before any of it is read.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        if (!reply_)
            return;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (maxBytes_ >= 0 && length.isValid() && length.toLongLong() > maxBytes_) {
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &UrlFetch::onFinished);
    timeout_.start(timeoutMs);
    if (reply_->isFinished()) {
        // Done before its signal could be heard: said from the event loop, unless dropped.
        QMetaObject::invokeMethod(
            this,
            [this, done = reply_] {
                if (reply_ == done)
                    onFinished();
            },
            Qt::QueuedConnection);
    }
}

void UrlFetch::abort() {
    if (reply_) {
        reply_->abort(); // finishes the reply, and so the fetch, at once
        if (!reply_)
            return;
    }
    if (running()) {
        drop();
        emit finished(false);
    }
}

bool UrlFetch::store(const QByteArray& chunk) {
    if (tooLarge_)
        return false;
    stored_ += chunk.size();
    if (maxBytes_ >= 0 && stored_ > maxBytes_) {
        tooLarge_ = true;
        return false;
    }
    if (out_->write(chunk) != chunk.size())
        writeFailed_ = true;
    return true;
}

void UrlFetch::onFinished() {
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    if (!reply)
        return;
    timeout_.stop();
    store(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                    !writeFailed_ && !tooLarge_;
    reply->disconnect(this);
    reply->deleteLater();
    const bool stored = ok && out_->commit();
    if (!ok)
        out_->cancelWriting();
    out_.reset();
    emit finished(stored);
}
