#include "UploadTempFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString randomPart() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < 8; ++i)
        part += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    return part;
}
} // namespace

UploadTempFile::UploadTempFile(const QString& folder) {
    // A name already taken (by chance, or by anything else) is skipped, never opened.
    for (int attempt = 0; attempt < 16; ++attempt) {
        file_.setFileName(folder + QLatin1Char('/') + QLatin1String(Prefix) + randomPart());
        // Chunks arrive a few kilobytes at a time: each goes to the file as it comes.
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return;
        const QFileInfo taken(file_.fileName());
        if (!taken.exists() && !taken.isSymLink())
            break; // not a name clash: the folder cannot take a new file
    }
    file_.setFileName(QString()); // nothing of ours to remove
}

UploadTempFile::~UploadTempFile() {
    if (published_)
        return;
    file_.close();
    file_.remove();
}

bool UploadTempFile::write(const QByteArray& bytes) {
    return bytes.isEmpty() || file_.write(bytes) == bytes.size();
}

bool UploadTempFile::publishAs(const QString& finalPath) {
    if (!file_.flush())
        return false;
    file_.close();
    if (!RenameNoReplace(file_.fileName(), finalPath))
        return false;
    published_ = true;
    return true;
}

bool UploadTempFile::publishOver(const QString& finalPath) {
    if (!file_.flush())
        return false;
    file_.close();
    if (::rename(QFile::encodeName(file_.fileName()).constData(),
                 QFile::encodeName(finalPath).constData()) != 0)
        return false;
    published_ = true;
    return true;
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false; // EEXIST among others
    return LinkThenUnlink(from, to);
}

bool LinkThenUnlink(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    if (::link(source.constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

void RemoveUploadLeftovers(const QString& folder) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String(UploadTempFile::Prefix)))
            QFile::remove(dir.filePath(name));
    }
}
