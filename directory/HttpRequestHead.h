#pragma once

#include <QByteArray>
#include <QString>

// The head of an HTTP/1.x request as received so far: bytes in, result out. Headers are checked
// for form only; the directory needs none of them.
struct HttpRequestHead {
    enum class Status {
        Incomplete, // the empty line that ends the head has not arrived
        Complete,
        Malformed,
        TooLarge, // the head is longer than allowed
    };
    Status status = Status::Incomplete;
    QByteArray requestLine;
    QByteArray method;
    QString path; // percent-decoded, without the query
    QByteArray query;
};

HttpRequestHead ParseRequestHead(const QByteArray& received, qsizetype maxHeadBytes);
