#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// One answer of the directory, always the last thing on its connection: an HTML page, or a
// published file sent from disk as the connection drains.
struct HttpReply {
    int status = 200;
    QByteArray body;                              // UTF-8 HTML
    QList<QPair<QByteArray, QByteArray>> headers; // beyond the ones every answer has
    QString bodyFile;                             // when set, the body is this file's content
    QByteArray contentType = "text/html; charset=utf-8";
};

// Status line, Date, Content-Type, Content-Length, Cache-Control, the reply's own headers,
// Connection: close (the shared answer writer), and the body unless the request was HEAD (its
// length is announced all the same).
QByteArray SerializeReply(const HttpReply& reply, bool withBody,
                          const QDateTime& now = QDateTime::currentDateTimeUtc());
// Only the status line and headers, announcing a body of contentLength bytes.
QByteArray SerializeHead(const HttpReply& reply, qint64 contentLength,
                         const QDateTime& now = QDateTime::currentDateTimeUtc());
