#include "BrowserUploadAnswer.h"

#include "http/HttpAnswer.h"

namespace {
QByteArray page(const QString& title, const QStringList& lines) {
    QString body =
        QStringLiteral(
            "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
            "<title>%1</title>\r\n<style>body { font-family: sans-serif; margin: 24px; "
            "color: #1f2933; } a { color: #14847a; }</style>\r\n</head>\r\n<body>\r\n"
            "<h1>%1</h1>\r\n")
            .arg(title.toHtmlEscaped());
    for (const QString& line : lines)
        body += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>\r\n");
    body +=
        QStringLiteral("<p><a href=\"/upload.htm\">Upload more</a></p>\r\n</body>\r\n</html>\r\n");
    return body.toUtf8();
}
} // namespace

QByteArray BrowserUploadAnswer(int status, const QString& title, const QStringList& lines) {
    const QByteArray body = page(title, lines);
    return HttpAnswer(status)
               .contentType("text/html; charset=utf-8")
               .contentLength(body.size())
               .head() +
           body;
}

QByteArray ContinueAnswer() {
    return "HTTP/1.1 100 Continue\r\n\r\n";
}
