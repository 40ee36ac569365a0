#include "HttpReply.h"

#include <QLocale>

QByteArray ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 431:
        return "Request Header Fields Too Large";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

QByteArray SerializeHead(const HttpReply& reply, qint64 contentLength, const QDateTime& now) {
    const QString date =
        QLocale::c().toString(now.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                       ReasonPhrase(reply.status) + "\r\nDate: " + date.toLatin1() +
                       "\r\nContent-Type: " + reply.contentType +
                       "\r\nContent-Length: " + QByteArray::number(contentLength) +
                       "\r\nCache-Control: no-cache\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "\r\n";
    return bytes;
}

QByteArray SerializeReply(const HttpReply& reply, bool withBody, const QDateTime& now) {
    QByteArray bytes = SerializeHead(reply, reply.body.size(), now);
    if (withBody)
        bytes += reply.body;
    return bytes;
}
