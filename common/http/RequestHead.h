#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

// The head of an HTTP/1.x request: request line and header fields, read once per request by
// both servers. Lines may end in CR LF or a bare LF; up to four empty lines before the request
// line are tolerated, as older clients send them. A field name must be followed by its colon at
// once ("Content-Length : 5" is malformed), and a line folded onto the one before is malformed.
// The target may be in origin form ("/a?b"), absolute form ("http://host/a") or, for OPTIONS,
// "*"; blanks around it are dropped, as older clients put two between the parts.
struct RequestHead {
    enum class Status {
        Incomplete, // the empty line that ends the head has not arrived
        Complete,
        Malformed,
        TooLarge, // the head is longer than allowed
    };
    Status status = Status::Incomplete;
    QByteArray text;        // the head as received, up to and including its empty line
    QByteArray requestLine; // without its line end
    QByteArray method;
    QByteArray target;  // as sent
    QByteArray version; // "HTTP/1.1"
    QByteArray rawPath; // the target's path, still percent-encoded, without query or fragment
    QString path;       // rawPath decoded (UTF-8); empty when it is not UTF-8
    QByteArray query;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent, values without blanks around

    // The value of the first field of that name (any case); empty when there is none.
    QByteArray header(QByteArrayView name) const;
    // How many fields of that name the head carries.
    int headerCount(QByteArrayView name) const;
};

RequestHead ParseRequestHead(const QByteArray& received, qsizetype maxHeadBytes);

// Gathers one request head as its pieces arrive, at most maxHeadBytes of it. A client sending a
// byte at a time must not make every byte re-read the whole head: it is parsed only once an
// empty line may have arrived, or once it is too long.
//
//   RequestHeadReader reader(16 * 1024);
//   const RequestHead head = reader.feed(chunk);  // Incomplete until there is more to say
//   QByteArray body = reader.takeRest();          // once Complete: what came after the head
class RequestHeadReader {
public:
    explicit RequestHeadReader(qsizetype maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {}

    RequestHead feed(QByteArrayView chunk);
    bool isEmpty() const { return received_.isEmpty(); }
    // What has been received of a head that has not been read whole (for the logs).
    const QByteArray& received() const { return received_; }
    // The first line received, trimmed: what the log shows of a head that never ended.
    QByteArray firstLine() const;
    // Once the head is complete: the bytes that came after it (the start of a body); the reader
    // is then empty, ready for the next head.
    QByteArray takeRest();
    // Forgets what was received.
    void clear() {
        received_.clear();
        headSize_ = 0;
    }

private:
    qsizetype maxHeadBytes_;
    qsizetype headSize_ = 0; // of the complete head at the start of received_
    QByteArray received_;
};
