#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The head of an HTTP/1.x request as received so far: bytes in, result out. Lines may end in
// CR LF or a bare LF; up to four empty lines before the request line are tolerated, as older
// clients send them. Headers are checked for form only.
struct RequestHead {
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

RequestHead ParseRequestHead(const QByteArray& received, qsizetype maxHeadBytes);

// Gathers one request head as its pieces arrive, at most maxHeadBytes of it. A client sending a
// byte at a time must not make every byte re-read the whole head: it is parsed only once an
// empty line may have arrived, or once it is too long.
//
//   RequestHeadReader reader(16 * 1024);
//   const RequestHead head = reader.feed(chunk);  // Incomplete until there is more to say
class RequestHeadReader {
public:
    explicit RequestHeadReader(qsizetype maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {}

    RequestHead feed(QByteArrayView chunk);
    bool isEmpty() const { return received_.isEmpty(); }
    // The first line received, trimmed: what the log shows of a head that never ended.
    QByteArray firstLine() const;
    // Forgets what was received (once the head has been read).
    void clear() { received_.clear(); }

private:
    qsizetype maxHeadBytes_;
    QByteArray received_;
};
