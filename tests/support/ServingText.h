#pragma once

// The texts a served page and its answer are compared with, apart from any server, so that a
// test of the answer's pieces needs no running program.

#include <QByteArray>

namespace serving {

// Page text as the page store serves it: every line ends with CR LF.
inline QByteArray page(const QByteArray& title) {
    return "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<div>" + title +
           "</div>\r\n<p><a href=/files.htm>Files</a></p>\r\n</body>\r\n</html>\r\n";
}

// An answer with the Date line after its status line taken out, so that it compares with an
// expected answer; an answer without one is marked, so that the comparison fails.
inline QByteArray withoutDate(const QByteArray& answer) {
    const qsizetype line = answer.indexOf("\r\n") + 2;
    const qsizetype end = answer.indexOf("\r\n", line);
    if (line < 2 || end < 0 || !answer.mid(line, end - line).startsWith("Date: ") ||
        !answer.mid(line, end - line).endsWith(" GMT"))
        return "(no Date) " + answer;
    return answer.left(line) + answer.mid(end + 2);
}

// The answer a page gets, without its Date: 200 with the page, 404 with notfound.htm, 503 with
// full.htm; the head alone for HEAD.
inline QByteArray pageAnswer(int status, const QByteArray& body, bool headOnly = false) {
    const QByteArray statusLine = status == 200   ? "200 OK"
                                  : status == 404 ? "404 Not Found"
                                                  : "503 Service Unavailable";
    return "HTTP/1.1 " + statusLine +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + (status == 503 ? QByteArray("Retry-After: 5\r\n") : QByteArray()) +
           "Connection: close\r\n\r\n" + (headOnly ? QByteArray() : body);
}

// Deterministic bytes of every value, so a shifted or lost piece shows.
inline QByteArray bytesOfSize(qsizetype size, int seed = 7) {
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = char(x >> 24);
    }
    return data;
}

} // namespace serving
