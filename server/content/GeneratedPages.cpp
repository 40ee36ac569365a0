#include "GeneratedPages.h"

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

void writeWhole(const QString& path, const QByteArray& bytes) {
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::CreateLines);
    if (!file || !file->writeBytes(bytes) || !file->flush())
        throw std::runtime_error("cannot write " + path.toStdString());
    file->close();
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
    WriteFilesPage(shareFolder, BlankFilesPage(shareFolder));
}

void WriteFilesPage(const QString& shareFolder, const QByteArray& bytes) {
    writeWhole(pagePath(shareFolder, "files.htm"), bytes);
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

void FilesPage::write() const {
    WriteFilesPage(shareFolder_, text());
}
