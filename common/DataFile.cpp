#include "DataFile.h"

#include <limits>

namespace {
constexpr qint64 kReadChunk = 64 * 1024;
}

DataFile::DataFile(std::unique_ptr<QFile> file) : file_(std::move(file)) {}

bool DataFile::fill() {
    if (pos_ < buffer_.size())
        return true;
    buffer_ = file_->read(kReadChunk);
    pos_ = 0;
    return !buffer_.isEmpty();
}

bool DataFile::atEnd() {
    return !fill();
}

bool DataFile::readLine(QByteArray& line) {
    bool tooLong = false;
    return readLine(line, std::numeric_limits<qsizetype>::max(), tooLong);
}

bool DataFile::readLine(QByteArray& line, qsizetype maxLength, bool& tooLong) {
    line.clear();
    tooLong = false;
    if (!fill())
        return false;
    const auto keep = [&](qsizetype length) {
        if (tooLong)
            return;
        if (length > maxLength - line.size()) {
            tooLong = true;
            line = QByteArray();
            return;
        }
        line.append(buffer_.constData() + pos_, length);
    };
    for (;;) {
        const qsizetype cr = buffer_.indexOf('\r', pos_);
        if (cr < 0) {
            keep(buffer_.size() - pos_);
            pos_ = buffer_.size();
            if (!fill())
                return true; // last line without an end
            continue;
        }
        keep(cr - pos_);
        pos_ = cr + 1;
        if (fill() && buffer_.at(pos_) == '\n')
            ++pos_;
        return true;
    }
}

QByteArray DataFile::readAllLines() {
    QByteArray text;
    QByteArray line;
    while (readLine(line)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool DataFile::writeLine(const QByteArray& line) {
    return writeBytes(line + "\r\n");
}

bool DataFile::writeBytes(const QByteArray& bytes) {
    return file_->write(bytes) == bytes.size();
}

QByteArray DataFile::readBytes(qint64 maxSize) {
    // Serve what the line reader has buffered first so both readers agree on the position.
    QByteArray out;
    if (pos_ < buffer_.size()) {
        out = buffer_.mid(pos_, maxSize);
        pos_ += out.size();
    }
    if (out.size() < maxSize)
        out += file_->read(maxSize - out.size());
    return out;
}

bool DataFile::seek(qint64 position) {
    buffer_.clear();
    pos_ = 0;
    return file_->seek(position);
}

qint64 DataFile::size() const {
    return file_->size();
}

bool DataFile::flush() {
    return file_->flush();
}

void DataFile::close() {
    file_->close();
}

QString DataFile::path() const {
    return file_->fileName();
}

std::unique_ptr<DataFile> OpenDataFile(const QString& path, int mode) {
    QIODevice::OpenMode flags;
    switch (static_cast<FileOpenMode>(mode)) {
    case FileOpenMode::CreateLines:
        flags = QIODevice::WriteOnly | QIODevice::Truncate;
        break;
    case FileOpenMode::ReadLines:
        flags = QIODevice::ReadOnly;
        break;
    case FileOpenMode::AppendLines:
        flags = QIODevice::WriteOnly | QIODevice::Append;
        break;
    case FileOpenMode::ReadWriteBytes:
        flags = QIODevice::ReadWrite;
        break;
    default:
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(flags))
        return nullptr;
    return std::make_unique<DataFile>(std::move(file));
}
