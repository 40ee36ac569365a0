#include "ServerLogs.h"

ServerLogs::ServerLogs(QString programFolder) : programFolder_(std::move(programFolder)) {}

QString ServerLogs::serverLogPath() const {
    return programFolder_ + QStringLiteral("/serverlog.dat");
}

QString ServerLogs::downloadLogPath() const {
    return programFolder_ + QStringLiteral("/downloadlog.dat");
}

bool ServerLogs::open() {
    server_ = OpenDataFile(serverLogPath(), FileOpenMode::AppendLines);
    download_ = OpenDataFile(downloadLogPath(), FileOpenMode::AppendLines);
    return isOpen();
}

void ServerLogs::close() {
    // Server log first, then the download log.
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (download_) {
        download_->close();
        download_.reset();
    }
}

bool ServerLogs::writeLine(DataFile* file, const QByteArray& text) {
    return file && file->writeLine(text) && file->flush();
}

bool ServerLogs::writeServerLine(const QByteArray& text) {
    return writeLine(server_.get(), text);
}

bool ServerLogs::writeDownloadLine(const QByteArray& text) {
    return writeLine(download_.get(), text);
}
