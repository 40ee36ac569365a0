#include "ActivityReport.h"

#include "ActivityFeed.h"
#include "DateTimeText.h"

#include <stdexcept>

namespace {
const QString crlf = QStringLiteral("\r\n");

// Names are UTF-8 on disk; the logs keep them so.
QByteArray bytes(const QString& text) {
    return text.toUtf8();
}
} // namespace

QByteArray ActivityReport::connectedLogLine(const QString& dateTime, const QString& address) {
    return "\r\n" + bytes(dateTime) + ' ' + bytes(address) + ActivityTexts::Connected;
}

QByteArray ActivityReport::downloadLogLine(const QString& dateTime, const QString& address,
                                           const QString& fileName) {
    return bytes(dateTime) + ' ' + bytes(address) + ' ' + ActivityTexts::Downloaded +
           bytes(fileName);
}

void ActivityReport::serverLine(const QByteArray& text, ServerLogs::LineFlush when) {
    if (!logs_.writeServerLine(text, when))
        throw std::runtime_error("server log not written");
}

void ActivityReport::connected(const QString& address) {
    const QString when = DateTimeText();
    activity_.appendActivity(crlf + when + QLatin1Char(' '), ActivityColour::Black);
    activity_.appendActivity(address, ActivityColour::Red);
    activity_.appendActivity(QLatin1String(ActivityTexts::Connected), ActivityColour::Black);
    serverLine(connectedLogLine(when, address));
}

void ActivityReport::banned() {
    activity_.appendActivity(crlf + QLatin1String(ActivityTexts::Banned), ActivityColour::Olive);
    activity_.appendActivity(QString(), ActivityColour::Black);
    serverLine(QByteArray("\r\n") + ActivityTexts::Banned);
}

QByteArray ActivityReport::shownChunk(const QByteArray& text) {
    if (text.size() <= ShownChunkLimit)
        return text;
    return text.left(ShownChunkLimit) + " [" + QByteArray::number(text.size() - ShownChunkLimit) +
           " more bytes not shown]";
}

void ActivityReport::request(const QByteArray& text) {
    shownRequest(text, ServerLogs::LineFlush::NextTurn);
}

void ActivityReport::requestToAnswer(const QByteArray& text) {
    shownRequest(text, ServerLogs::LineFlush::Now);
}

void ActivityReport::shownRequest(const QByteArray& text, ServerLogs::LineFlush when) {
    // One chunk can be megabytes; the pane and the log keep its beginning.
    const QByteArray shown = shownChunk(text);
    activity_.appendActivity(crlf + QString::fromLatin1(shown), ActivityColour::Blue);
    activity_.appendActivity(QString(), ActivityColour::Black);
    serverLine("\r\n" + shown, when);
}

void ActivityReport::upload(const char* words, const QString& fileName) {
    const QString when = DateTimeText();
    activity_.appendActivity(crlf + when + QLatin1String(words), ActivityColour::Black);
    activity_.appendActivity(fileName + crlf, ActivityColour::Magenta);
    activity_.appendActivity(QString(), ActivityColour::Black);
    serverLine("\r\n" + bytes(when) + words + bytes(fileName));
}

void ActivityReport::uploadInitiated(const QString& fileName) {
    upload(ActivityTexts::Initiated, fileName);
}

void ActivityReport::uploadComplete(const QString& fileName) {
    upload(ActivityTexts::Complete, fileName);
}

void ActivityReport::pageNotWritten(const QString& why) {
    const QString when = DateTimeText();
    activity_.appendActivity(crlf + when + QLatin1String(ActivityTexts::PageNotWritten),
                             ActivityColour::Black);
    activity_.appendActivity(why + crlf, ActivityColour::Red);
    activity_.appendActivity(QString(), ActivityColour::Black);
    logs_.writeServerLine("\r\n" + bytes(when) + ActivityTexts::PageNotWritten + bytes(why));
}

void ActivityReport::downloaded(const QString& address, const QString& fileName) {
    if (!logs_.writeDownloadLine(downloadLogLine(DateTimeText(), address, fileName)))
        throw std::runtime_error("download log not written");
}
