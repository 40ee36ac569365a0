#pragma once

// An HTTP/1.1 reply taken apart: status, head (up to the blank line) and body.

#include <QByteArray>
#include <QList>

struct HttpReplyParts {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

inline HttpReplyParts parseReply(const QByteArray& raw) {
    HttpReplyParts reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.1 ") || end < 0)
        return reply;
    reply.status = raw.mid(9, 3).toInt();
    reply.head = raw.left(end + 2);
    reply.body = raw.mid(end + 4);
    return reply;
}

// The value of a header of the reply (name compared without regard to case); empty when absent.
inline QByteArray headerValue(const HttpReplyParts& reply, const QByteArray& name) {
    for (const QByteArray& line : reply.head.split('\n')) {
        if (line.toLower().startsWith(QByteArray(name.toLower() + ": ")))
            return line.mid(name.size() + 2).trimmed();
    }
    return {};
}
