#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>

// One answer of the directory: always an HTML page, always the last thing on its connection.
struct HttpReply {
    int status = 200;
    QByteArray body;                              // UTF-8 HTML
    QList<QPair<QByteArray, QByteArray>> headers; // beyond the ones every answer has
};

QByteArray ReasonPhrase(int status);

// Status line, Date, Content-Type, Content-Length, Cache-Control, Connection: close, the reply's
// own headers, and the body unless the request was HEAD (its length is announced all the same).
QByteArray SerializeReply(const HttpReply& reply, bool withBody,
                          const QDateTime& now = QDateTime::currentDateTimeUtc());
