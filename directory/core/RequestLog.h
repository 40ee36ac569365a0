#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// The directory's log on standard output: one line per request, and one per change of the list,
// each written out at once so that a service manager's journal shows it as it happens.
//
//   2025-05-01T12:00:00Z 10.0.0.5 "GET /add.htm?port=8081 HTTP/1.1" 200
//   2025-05-01T12:00:00Z - listed 10.0.0.5:8081
class RequestLog {
public:
    explicit RequestLog(std::FILE* out = stdout) : out_(out) {}

    void request(const QString& peer, const QByteArray& requestLine, int status);
    void note(const QString& text);

private:
    void write(const QByteArray& line);

    std::FILE* out_;
};

// The request line as it may appear in the log: bytes outside printable ASCII (and the quote
// and backslash) as \xHH, at most 1024 bytes of it.
QByteArray PrintableRequestLine(const QByteArray& line);
