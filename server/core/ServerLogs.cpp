#include "ServerLogs.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
// The system's own words for why the path cannot be opened for appending (Qt's text for a
// folder in the way is only "Unknown error").
QString systemReason(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return qt_error_string(errno);
    ::close(fd);
    return QStringLiteral("it could not be opened");
}
} // namespace

ServerLogs::ServerLogs(const ProgramFolders& folders)
    : serverLogPath_(folders.written(QStringLiteral("serverlog.dat"))),
      downloadLogPath_(folders.written(QStringLiteral("downloadlog.dat"))) {
    serverFlush_.setSingleShot(true);
    serverFlush_.setInterval(0);
    QObject::connect(&serverFlush_, &QTimer::timeout, [this] { flushServerLog(); });
}

ServerLogs::~ServerLogs() {
    flushServerLog();
}

bool ServerLogs::open() {
    openError_.clear();
    serverFailed_ = false;
    server_ = openLog(serverLogPath());
    download_ = openLog(downloadLogPath());
    return isOpen();
}

// The first failure is kept, with the file and the reason.
std::unique_ptr<DataFile> ServerLogs::openLog(const QString& path) {
    if (std::unique_ptr<DataFile> log = OpenDataFile(path, FileOpenMode::AppendLines))
        return log;
    if (openError_.isEmpty())
        openError_ = QStringLiteral("Could not open the log %1: %2")
                         .arg(QDir::toNativeSeparators(path), systemReason(path));
    return nullptr;
}

void ServerLogs::close() {
    flushServerLog();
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

bool ServerLogs::writeServerLine(const QByteArray& text, LineFlush when) {
    if (!server_ || serverFailed_)
        return false;
    pendingServer_ += text;
    pendingServer_ += "\r\n";
    // Written now, the line needs no timer: starting and stopping one for each request costs
    // more than the write.
    if (when == LineFlush::Now)
        return flushServerLog();
    if (!serverFlush_.isActive())
        serverFlush_.start();
    return true;
}

bool ServerLogs::flushServerLog() {
    if (pendingServer_.isEmpty())
        return !serverFailed_;
    if (serverFlush_.isActive())
        serverFlush_.stop();
    const QByteArray lines = std::exchange(pendingServer_, QByteArray());
    if (!server_ || !server_->writeBytes(lines) || !server_->flush())
        serverFailed_ = true;
    return !serverFailed_;
}

bool ServerLogs::writeDownloadLine(const QByteArray& text) {
    return writeLine(download_.get(), text);
}

QByteArray ServerLogs::readWhole(Log log) {
    flushServerLog();
    std::unique_ptr<DataFile>& file = handle(log);
    const QString path = log == Log::Server ? serverLogPath() : downloadLogPath();
    if (file) {
        file->close();
        file.reset();
    }
    QByteArray text;
    QFile whole(path);
    if (whole.open(QIODevice::ReadOnly))
        text = whole.readAll();
    file = OpenDataFile(path, FileOpenMode::AppendLines);
    return text;
}
