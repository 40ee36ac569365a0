#include "AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <unistd.h>

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    AtomicFileWrite file(path);
    return file.write(bytes, error) && file.commit(error);
}

AtomicFileWrite::AtomicFileWrite(const QString& path) : file_(std::make_unique<QSaveFile>(path)) {}

AtomicFileWrite::~AtomicFileWrite() = default;

bool AtomicFileWrite::write(const QByteArray& bytes, QString* error) {
    // Flushed here: write() only fills a buffer, and commit() would give the file its name even
    // when flushing that buffer failed on a full disk. Synced here too (where the disk may say
    // it is full only now), so that the sync at the commit finds nothing left to write.
    QString why;
    if (!file_->open(QIODevice::WriteOnly) || file_->write(bytes) != bytes.size() ||
        !file_->flush())
        why = file_->errorString();
    else if (::fdatasync(file_->handle()) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    written_ = why.isEmpty();
    if (!written_) {
        file_->cancelWriting(); // the temporary file goes with the object; the old one stays
        if (error)
            *error = file_->fileName() + QStringLiteral(": ") + why;
    }
    return written_;
}

bool AtomicFileWrite::commit(QString* error) {
    if (!std::exchange(written_, false)) {
        if (error)
            *error = file_->fileName() + QStringLiteral(": nothing written");
        return false;
    }
    if (file_->commit())
        return true;
    if (error)
        *error = file_->fileName() + QStringLiteral(": ") + file_->errorString();
    return false;
}
