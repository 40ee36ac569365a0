#pragma once

#include "DataFile.h"
#include "ProgramFolders.h"

#include <QString>
#include <QTimer>

#include <memory>

// serverlog.dat and downloadlog.dat among the program's written files: opened for appending at
// start-up and kept open for the whole run. Download log lines reach the disk as they are written.
// Server log lines are gathered and handed to the system in one write: when flushServerLog() is
// called (before a connection is answered or closed, so nothing a client has seen is missing from
// the log) and in any case on the event loop's next turn.
class ServerLogs {
public:
    explicit ServerLogs(const ProgramFolders& folders);
    ~ServerLogs();

    // Opens (creating when missing) both logs; false when either cannot be opened.
    bool open();
    void close();
    bool isOpen() const { return server_ && download_; }
    // Why the last open() failed: the log's path and the system's reason. Empty when it
    // succeeded or was never tried.
    QString openError() const { return openError_; }

    // When a server log line is handed to the system: with the others on the next turn, or now
    // with every line gathered before it (a request about to be answered).
    enum class LineFlush { NextTurn, Now };
    // Each writes its text followed by CR LF; false when the log is not open or its last write
    // failed.
    bool writeServerLine(const QByteArray& text, LineFlush when = LineFlush::NextTurn);
    bool writeDownloadLine(const QByteArray& text);
    // Hands the gathered server log lines to the system; false when that failed.
    bool flushServerLog();

    QString serverLogPath() const { return serverLogPath_; }
    QString downloadLogPath() const { return downloadLogPath_; }

    enum class Log { Server, Download };
    // The whole file of the log as it stands: its append handle is closed first, so every line
    // written so far is in the file, and opened again afterwards as the handle used from then
    // on. Nothing can be written in between, since nothing here returns to the event loop.
    QByteArray readWhole(Log log);

private:
    static bool writeLine(DataFile* file, const QByteArray& text);
    std::unique_ptr<DataFile>& handle(Log log) { return log == Log::Server ? server_ : download_; }
    std::unique_ptr<DataFile> openLog(const QString& path);

    QString serverLogPath_;
    QString downloadLogPath_;
    QByteArray pendingServer_; // server log lines not yet written
    bool serverFailed_ = false;
    QTimer serverFlush_;
    std::unique_ptr<DataFile> server_;
    std::unique_ptr<DataFile> download_;
    QString openError_;
};
