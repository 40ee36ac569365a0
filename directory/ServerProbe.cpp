#include "ServerProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// What a server sends before its status is read at most; the rest is never wanted.
constexpr qint64 kReadBuffer = 64 * 1024;

QString failureText(QNetworkReply::NetworkError error, const QString& detail) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("its address could not be found");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("it closed the connection without an answer");
    default:
        return detail;
    }
}
} // namespace

ServerProbe::ServerProbe(QNetworkAccessManager& network, const QString& address, QObject* parent)
    : QObject(parent), address_(address) {
    QNetworkRequest request(
        QUrl(QStringLiteral("http://") + address + QStringLiteral("/files.htm")));
    // A redirect is no answer of the server that asked to be listed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Connection", "close");
    reply_ = network.get(request);
    reply_->setReadBufferSize(kReadBuffer);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &ServerProbe::onMetaData);
    connect(reply_, &QNetworkReply::finished, this, &ServerProbe::onFinished);
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        conclude(false, QStringLiteral("it did not answer within ") +
                            QString::number(TimeoutMs / 1000) + QStringLiteral(" seconds"));
    });
    timeout_.start(TimeoutMs);
}

ServerProbe::~ServerProbe() {
    releaseReply();
}

void ServerProbe::releaseReply() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void ServerProbe::onMetaData() {
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    const int code = status.toInt();
    if (code >= 200 && code <= 299)
        conclude(true, {});
    else
        conclude(false, QStringLiteral("it answered with status ") + QString::number(code));
}

void ServerProbe::onFinished() {
    if (reply_->error() == QNetworkReply::NoError) {
        onMetaData();
        if (reply_) // finished without a status line
            conclude(false, QStringLiteral("it sent no HTTP answer"));
        return;
    }
    conclude(false, failureText(reply_->error(), reply_->errorString()));
}

void ServerProbe::conclude(bool answered, const QString& reason) {
    timeout_.stop();
    releaseReply();
    emit finished(answered, reason);
    deleteLater();
}
