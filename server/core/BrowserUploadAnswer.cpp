#include "BrowserUploadAnswer.h"

#include "http/HttpAnswer.h"

namespace {
// The site's own look (the page templates share it), so the answer a browser without script
// gets reads like the upload page it came from, on a desktop and on a phone.
constexpr char kStyle[] =
    "body { margin: 0; background: #f3f5f8; color: #1f2933; font-family: \"Segoe UI\", "
    "Helvetica, Arial, sans-serif; line-height: 1.5; }\r\n"
    ".bar { background: #10161f; color: #ffffff; padding: 18px 32px; border-bottom: 4px solid "
    "#2bb3a3; }\r\n"
    ".bar h1 { margin: 0; font-size: 24px; font-weight: 600; letter-spacing: .5px; }\r\n"
    ".bar span { color: #8fe3d8; font-size: 14px; }\r\n"
    "div.Section1 { max-width: 760px; margin: 28px auto; background: #ffffff; padding: 20px 32px "
    "28px; border-radius: 8px; box-shadow: 0 1px 4px rgba(16,22,31,.15); overflow-wrap: "
    "anywhere; }\r\n"
    "a { color: #14847a; }\r\n"
    "a.more { display: inline-block; padding: 9px 18px; background: #2bb3a3; color: #ffffff; "
    "text-decoration: none; border-radius: 5px; font-weight: 600; }\r\n"
    ".foot { text-align: center; color: #7b8794; font-size: 12px; margin: 0 0 24px; }\r\n"
    "@media (max-width: 600px) { .bar { padding: 14px 16px; } .bar h1 { font-size: 21px; } "
    "div.Section1 { margin: 12px 8px; padding: 12px 14px 18px; } }\r\n";

QByteArray page(const QString& title, const QStringList& lines) {
    const QString escaped = title.toHtmlEscaped();
    QString body =
        QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                       "<meta name=\"viewport\" content=\"width=device-width, "
                       "initial-scale=1\">\r\n<title>") +
        escaped + QStringLiteral("</title>\r\n<style>\r\n") + QLatin1String(kStyle) +
        QStringLiteral("</style>\r\n</head>\r\n<body>\r\n<header class=bar><h1>") + escaped +
        QStringLiteral("</h1><span>Tavlo WebServer</span></header>\r\n"
                       "<div class=Section1>\r\n");
    for (const QString& line : lines)
        body += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>\r\n");
    body += QStringLiteral("<p><a class=more href=\"/upload.htm\">Upload more</a></p>\r\n</div>\r\n"
                           "<p class=foot>Served by Tavlo WebServer</p>\r\n</body>\r\n</html>\r\n");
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
