#pragma once

#include "ServerLogs.h"

#include <QByteArray>
#include <QString>

class ActivityFeed;

// The entries that connections, requests and uploads leave in the activity pane, the server log
// and the download log. Server log entries start with CR LF, so an empty line precedes each.
// A log line that cannot be written throws: the event that wrote it fails.
class ActivityReport {
public:
    ActivityReport(ServerLogs& logs, ActivityFeed& activity) : logs_(logs), activity_(activity) {}

    void connected(const QString& address);
    void banned();
    void request(const QByteArray& text);
    // A request about to be answered: in the server log, with every line before it, at once.
    void requestToAnswer(const QByteArray& text);
    void uploadInitiated(const QString& fileName);
    void uploadComplete(const QString& fileName);
    // A generated page could not be written and the one before it is served: the pane, and
    // the server log as far as it can be written (it may be on the full disk too).
    void pageNotWritten(const QString& why);
    // Download log only.
    void downloaded(const QString& address, const QString& fileName);

    // Most bytes of one received chunk shown in the pane and written to the server log.
    static constexpr qsizetype ShownChunkLimit = 8192;
    // The chunk as shown and logged: its first ShownChunkLimit bytes and a note of the rest.
    static QByteArray shownChunk(const QByteArray& text);

    // The texts as they reach the logs (for tests and the log viewers).
    static QByteArray connectedLogLine(const QString& dateTime, const QString& address);
    static QByteArray downloadLogLine(const QString& dateTime, const QString& address,
                                      const QString& fileName);

private:
    void upload(const char* words, const QString& fileName);
    void shownRequest(const QByteArray& text, ServerLogs::LineFlush when);
    void serverLine(const QByteArray& text,
                    ServerLogs::LineFlush when = ServerLogs::LineFlush::NextTurn);

    ServerLogs& logs_;
    ActivityFeed& activity_;
};

namespace ActivityTexts {
inline constexpr char Connected[] = " Connected:";
inline constexpr char Banned[] = "IP IS IN THE BAN LIST... DISCONNECTED.";
inline constexpr char Initiated[] = " File Transfer Initiated...";
inline constexpr char Complete[] = " File Transfer Complete...";
inline constexpr char Downloaded[] = "Downloaded ";
inline constexpr char PageNotWritten[] = " Page not written, the one before is served: ";
} // namespace ActivityTexts
