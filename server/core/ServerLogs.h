#pragma once

#include "DataFile.h"

#include <QString>

#include <memory>

// serverlog.dat and downloadlog.dat in the program folder: opened for appending at start-up and
// kept open for the whole run. Every line reaches the disk as it is written.
class ServerLogs {
public:
    explicit ServerLogs(QString programFolder);

    // Opens (creating when missing) both logs; false when either cannot be opened.
    bool open();
    void close();
    bool isOpen() const { return server_ && download_; }
    // Why the last open() failed: the log's path and the system's reason. Empty when it
    // succeeded or was never tried.
    QString openError() const { return openError_; }

    // Each writes its text followed by CR LF and flushes; false when the write failed.
    bool writeServerLine(const QByteArray& text);
    bool writeDownloadLine(const QByteArray& text);

    QString serverLogPath() const;
    QString downloadLogPath() const;

    enum class Log { Server, Download };
    // The whole file of the log as it stands: its append handle is closed first, so every line
    // written so far is in the file, and opened again afterwards as the handle used from then
    // on. Nothing can be written in between, since nothing here returns to the event loop.
    QByteArray readWhole(Log log);

private:
    static bool writeLine(DataFile* file, const QByteArray& text);
    std::unique_ptr<DataFile>& handle(Log log) { return log == Log::Server ? server_ : download_; }
    std::unique_ptr<DataFile> openLog(const QString& path);

    QString programFolder_;
    std::unique_ptr<DataFile> server_;
    std::unique_ptr<DataFile> download_;
    QString openError_;
};
