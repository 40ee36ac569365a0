#include "GeneratedPages.h"

#include "AtomicFile.h"
#include "DataFile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {
// The failed file and the system's reason, taken at once, before anything else sets errno.
std::runtime_error fileError(const char* what, const QString& path) {
    const int number = errno;
    return std::runtime_error(std::string(what) + " " + path.toStdString() + ": " +
                              (number ? std::strerror(number) : "unknown reason"));
}

QString pagePath(const QString& folder, const char* name) {
    return folder + QLatin1Char('/') + QLatin1String(name);
}

void readInto(LineList& list, const QString& path) {
    errno = 0;
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file)
        throw fileError("cannot read", path);
    QByteArray line;
    while (file->readLine(line))
        list.append(line);
}

// Written whole or not at all: a page that cannot be written (a full disk) leaves the one
// before in place, complete, rather than a cut one that would be served.
void writeWhole(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        throw std::runtime_error("cannot write " + error.toStdString());
}
} // namespace

QByteArray BlankFilesPage(const QString& shareFolder) {
    const QString blank = pagePath(shareFolder, "files_blank.htm");
    errno = 0;
    std::unique_ptr<DataFile> file = OpenDataFile(blank, FileOpenMode::ReadLines);
    if (!file)
        throw fileError("cannot read", blank);
    const QByteArray bytes = file->readBytes(file->size());
    if (bytes.size() != file->size())
        throw fileError("cannot read", blank);
    return bytes;
}

void ResetFilesPage(const QString& shareFolder) {
    writeWhole(pagePath(shareFolder, "files.htm"), BlankFilesPage(shareFolder));
}

bool WriteFilesPage(const QString& shareFolder, const QByteArray& text, QString* error) {
    return WriteFileAtomically(pagePath(shareFolder, "files.htm"), text, error);
}

void UpdateIndexIP(const QString& shareFolder, const QString& localIP) {
    const QString path = pagePath(shareFolder, "index.htm");
    LineList list;
    readInto(list, path);
    list.rewriteIndexLinks(localIP.toUtf8());
    writeWhole(path, list.text() + "\r\n");
}

FilesPage::FilesPage(QString shareFolder, QString localIP)
    : shareFolder_(std::move(shareFolder)), localIP_(std::move(localIP)) {
    readInto(lines_, pagePath(shareFolder_, "files_blank.htm"));
}

void FilesPage::UpdateFilesPage(const QString& theFile) {
    lines_.insertEntry(FilesEntryLine(localIP_, theFile));
    ++entries_;
}

QByteArray FilesPage::text() const {
    return lines_.text() + "\r\n";
}

bool FilesPage::write(QString* error) const {
    return WriteFilesPage(shareFolder_, text(), error);
}
