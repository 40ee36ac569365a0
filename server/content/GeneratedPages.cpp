#include "GeneratedPages.h"

#include "AtomicFile.h"
#include "DataFile.h"

#include <memory>
#include <stdexcept>

namespace {
QString pagePath(const QString& folder, const char* name) {
    return folder + QLatin1Char('/') + QLatin1String(name);
}

void readInto(LLQueue& list, const QString& path) {
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file)
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray line;
    while (file->readLine(line))
        list.Add(line);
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
    std::unique_ptr<DataFile> file = OpenDataFile(blank, FileOpenMode::ReadLines);
    if (!file)
        throw std::runtime_error("cannot read " + blank.toStdString());
    const QByteArray bytes = file->readBytes(file->size());
    if (bytes.size() != file->size())
        throw std::runtime_error("cannot read " + blank.toStdString());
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
    LLQueue list;
    readInto(list, path);
    list.ChangeIndexIP(localIP.toUtf8());
    writeWhole(path, list.TextValue() + "\r\n");
}

FilesPage::FilesPage(QString shareFolder, QString localIP)
    : shareFolder_(std::move(shareFolder)), localIP_(std::move(localIP)) {
    readInto(FilesPageList, pagePath(shareFolder_, "files_blank.htm"));
}

void FilesPage::UpdateFilesPage(const QString& theFile) {
    FilesPageList.InsertFile(FilesEntryLine(localIP_, theFile));
    ++entries_;
}

QByteArray FilesPage::text() const {
    return FilesPageList.TextValue() + "\r\n";
}

bool FilesPage::write(QString* error) const {
    return WriteFilesPage(shareFolder_, text(), error);
}
