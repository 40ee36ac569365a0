#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The status line and headers of one HTTP/1.1 answer, the same for every server we ship. Each
// answer is the last thing on its connection, so every head ends with "Connection: close".
//
//   QByteArray head = HttpAnswer(206)
//                         .contentType("audio/mpeg")
//                         .contentLength(1000)
//                         .lastModified(file.lastModified())
//                         .acceptRanges()
//                         .contentRange(0, 999, 5000)
//                         .head();
//
// The status line and Date come first, then the headers in the order they were given, then
// "Connection: close" and the blank line.
class HttpAnswer {
public:
    explicit HttpAnswer(int status, const QDateTime& now = QDateTime::currentDateTimeUtc());

    HttpAnswer& contentType(QByteArrayView type);
    HttpAnswer& contentLength(qint64 bytes);
    HttpAnswer& lastModified(const QDateTime& time);
    HttpAnswer& acceptRanges();
    // Bytes first..last (both included) of a body of `size` bytes.
    HttpAnswer& contentRange(qint64 first, qint64 last, qint64 size);
    // A range that lies past the end of a body of `size` bytes.
    HttpAnswer& unsatisfiedRange(qint64 size);
    // Shown in the browser, or saved under the name.
    enum class Disposition { Inline, Attachment };
    HttpAnswer& contentDisposition(Disposition disposition, const QString& fileName);
    HttpAnswer& retryAfter(int seconds);
    // Any other header; the value is written as given.
    HttpAnswer& header(QByteArrayView name, QByteArrayView value);

    QByteArray head() const;

private:
    QByteArray head_;
};

// "OK", "Not Found"...; "Unknown" for a code without one here.
QByteArray ReasonPhrase(int status);
// An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray HttpDate(const QDateTime& time);
// The time of an HTTP date in any of the three forms a client may send; invalid when the text
// is none of them.
QDateTime ParseHttpDate(QByteArrayView text);
// The Content-Disposition value: the name quoted when it is plain ASCII, otherwise also encoded
// as UTF-8 (filename*) with an ASCII stand-in for older clients.
QByteArray ContentDispositionValue(HttpAnswer::Disposition disposition, const QString& fileName);
