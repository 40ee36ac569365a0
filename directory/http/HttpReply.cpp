#include "HttpReply.h"

#include "http/HttpAnswer.h"

QByteArray SerializeHead(const HttpReply& reply, qint64 contentLength, const QDateTime& now) {
    HttpAnswer answer(reply.status, now);
    // An answer without content says nothing of one.
    if (reply.status != 204)
        answer.contentType(reply.contentType).contentLength(contentLength);
    answer.header("Cache-Control", "no-cache");
    for (const auto& [name, value] : reply.headers)
        answer.header(name, value);
    return answer.head();
}

QByteArray SerializeReply(const HttpReply& reply, bool withBody, const QDateTime& now) {
    QByteArray bytes = SerializeHead(reply, reply.body.size(), now);
    if (withBody)
        bytes += reply.body;
    return bytes;
}
