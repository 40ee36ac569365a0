#include "DirectoryPages.h"

#include "EntryLines.h"
#include "http/RequestMethods.h"

namespace {
QString url(const QString& address) {
    return QStringLiteral("http://") + address;
}
} // namespace

HttpReply MessagePage(int status, const QString& title, const QString& text) {
    HttpReply reply;
    reply.status = status;
    reply.body = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
                 "<title>" +
                 HtmlEscaped(title) +
                 "</title>\r\n<style>body { margin: 40px auto; max-width: 640px; padding: 0 20px; "
                 "font-family: \"Segoe UI\", Helvetica, Arial, sans-serif; color: #1f2933; "
                 "line-height: 1.5; } h1 { font-size: 22px; color: #10161f; }</style>\r\n"
                 "</head>\r\n<body>\r\n<h1>" +
                 HtmlEscaped(title) + "</h1>\r\n<p>" + HtmlEscaped(text) +
                 "</p>\r\n<p><a href=\"/list.htm\">Server list</a></p>\r\n</body>\r\n</html>\r\n";
    return reply;
}

HttpReply AddAnswerPage(const AddOutcome& outcome, const QString& address) {
    switch (outcome.kind) {
    case AddOutcome::Listed:
        return MessagePage(200, QStringLiteral("Listed"),
                           url(address) +
                               QStringLiteral(" answered a test request for /files.htm and is now "
                                              "in the server list. It is tested again regularly "
                                              "and dropped when it stops answering."));
    case AddOutcome::AlreadyListed:
        return MessagePage(200, QStringLiteral("Already listed"),
                           url(address) + QStringLiteral(" is already in the server list."));
    case AddOutcome::NotReachable:
        return MessagePage(
            502, QStringLiteral("Not reachable"),
            url(address) + QStringLiteral(" was not listed: a test request for ") + url(address) +
                QStringLiteral("/files.htm failed (") + outcome.reason +
                QStringLiteral("). Check that the server runs, that its port is open to this "
                               "network, and that it is started on the port you gave (add "
                               "?port=N when it is not 80)."));
    case AddOutcome::NotSaved:
        return MessagePage(503, QStringLiteral("Not saved"),
                           url(address) + QStringLiteral(" answered, but the server list could "
                                                         "not be saved right now. Please try "
                                                         "again later."));
    case AddOutcome::Busy:
        return MessagePage(503, QStringLiteral("Busy"),
                           url(address) + QStringLiteral(" was not listed: too many servers are "
                                                         "being tested right now. Please try "
                                                         "again in a minute."));
    }
    return NotFoundPage();
}

HttpReply DeleteAnswerPage(RemoveOutcome outcome, const QString& address) {
    if (outcome == RemoveOutcome::NotSaved)
        return MessagePage(503, QStringLiteral("Not saved"),
                           url(address) + QStringLiteral(" could not be removed right now. Please "
                                                         "try again later."));
    if (outcome == RemoveOutcome::Removed)
        return MessagePage(200, QStringLiteral("Removed"),
                           url(address) +
                               QStringLiteral(" has been removed from the server list."));
    return MessagePage(200, QStringLiteral("Not listed"),
                       url(address) + QStringLiteral(" was not in the server list; nothing "
                                                     "changed."));
}

HttpReply BadPortPage() {
    return MessagePage(400, QStringLiteral("Bad port"),
                       QStringLiteral("The port after ?port= must be a number from 1 to 65535. "
                                      "Nothing changed."));
}

HttpReply NotFoundPage() {
    return MessagePage(404, QStringLiteral("Not found"),
                       QStringLiteral("This server directory has /list.htm (the server list), "
                                      "/add.htm, /delete.htm and /status."));
}

HttpReply MethodNotAllowedPage() {
    HttpReply reply = MessagePage(405, QStringLiteral("Method not allowed"),
                                  QStringLiteral("This server directory answers GET and HEAD "
                                                 "requests only."));
    reply.headers.append(qMakePair(QByteArray("Allow"), DirectoryMethods()));
    return reply;
}

HttpReply NotImplementedPage() {
    return MessagePage(501, QStringLiteral("Not implemented"),
                       QStringLiteral("This server directory does not know the request's "
                                      "method."));
}

HttpReply OptionsReply() {
    HttpReply reply;
    reply.status = 204;
    reply.headers.append(qMakePair(QByteArray("Allow"), DirectoryMethods()));
    return reply;
}

QByteArray DirectoryMethods() {
    return AllowValue({"GET", "HEAD"});
}

HttpReply BadRequestPage() {
    return MessagePage(400, QStringLiteral("Bad request"),
                       QStringLiteral("The request could not be read."));
}

HttpReply RequestTooLargePage() {
    return MessagePage(431, QStringLiteral("Request too large"),
                       QStringLiteral("The request's header is longer than this server directory "
                                      "accepts."));
}

HttpReply RequestTimeoutPage() {
    return MessagePage(408, QStringLiteral("Request timeout"),
                       QStringLiteral("The request did not arrive in time."));
}

HttpReply NoAnswerInTimePage() {
    return MessagePage(503, QStringLiteral("No answer in time"),
                       QStringLiteral("The answer could not be given in time. Please try again."));
}
