#include "UrlDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

bool DownloadUrlToFile(const QString& url, const QString& path, int timeoutMs, qint64 maxBytes) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    bool writeFailed = false;
    bool tooLarge = false;
    qint64 stored = 0;
    auto store = [&](const QByteArray& chunk) {
        stored += chunk.size();
        if (maxBytes >= 0 && stored > maxBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (out.write(chunk) != chunk.size())
            writeFailed = true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        if (!tooLarge)
            store(reply->readAll());
    });
    // A length announced beyond the bound fails before any of it is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (maxBytes >= 0 && length.isValid() && length.toLongLong() > maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!tooLarge)
        store(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 &&
                    !writeFailed && !tooLarge;
    reply->deleteLater();
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
