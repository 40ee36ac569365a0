#include "SiteServing.h"

#include "ActivityFeed.h"
#include "DataFile.h"
#include "ProgramFolders.h"
#include "ShareLocation.h"
#include "SiteContent.h"
#include "UploadPage.h"
#include "UploadPolicy.h"

#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {
QString uploadTemplate(const ProgramFolders& folders) {
    return folders.editableTemplate(QLatin1String(UploadTemplateName));
}
} // namespace

bool SiteServing::pageExists(const QString& name) const {
    // The upload page is made from the program's template, whatever the share folder holds.
    // It is no page of a share folder that has gone, though: uploads would have nowhere to go.
    if (IsUploadPageName(name))
        return QFileInfo(uploadTemplate(folders_)).isFile() &&
               QFileInfo(share_.shareFolder()).isDir();
    return content_.pageExists(name);
}

QByteArray SiteServing::pageText(const QString& name) {
    const bool uploading = uploads_.uploadingAllowed();
    if (IsUploadPageName(name)) {
        std::unique_ptr<DataFile> file =
            OpenDataFile(uploadTemplate(folders_), FileOpenMode::ReadLines);
        if (!file)
            throw std::runtime_error("cannot read the upload page's template");
        const QByteArray text = file->readBytes(file->size());
        return WithUploadLinks(
            UploadPageText(text, uploading, uploads_.maxUploadBytes() / (1024 * 1024)), uploading);
    }
    QByteArray text = content_.pageText(name);
    missingReported_ = false; // read from the folder: it is there
    return WithUploadLinks(std::move(text), uploading);
}

std::optional<qint64> SiteServing::pageLength(const QString& name) {
    const QString path = pagePath(name);
    const std::optional<PageFileStamp> stamp =
        IsUploadPageName(name) ? std::nullopt : PageFileStampOf(path);
    const bool uploading = uploads_.uploadingAllowed();
    const auto known = pageLengths_.constFind(path);
    if (stamp && known != pageLengths_.cend() && known->stamp == *stamp &&
        known->uploading == uploading)
        return known->length;
    qint64 length = 0;
    try {
        length = pageText(name).size();
    } catch (const std::exception&) {
        return std::nullopt; // not readable: a GET would not serve it either
    }
    // Only numbers are kept, one per page file; a folder emptied of pages leaves few behind.
    if (pageLengths_.size() > 100000)
        pageLengths_.clear();
    if (stamp && IsSettledPage(*stamp) && PageFileStampOf(path) == stamp)
        pageLengths_.insert(path, PageLength{*stamp, uploading, length});
    return length;
}

QByteArray SiteServing::homePageVisit() {
    QByteArray page = content_.pageText(QStringLiteral("index.htm"));
    missingReported_ = false; // read from the folder: it is there
    return WithUploadLinks(content_.hitCounter().countVisit(std::move(page)),
                           uploads_.uploadingAllowed());
}

QString SiteServing::offeredFilePath(const QString& name) const {
    const QString diskName = content_.fileDiskName(name);
    if (diskName.isEmpty())
        return {};
    return share_.shareFile(diskName);
}

QString SiteServing::pagePath(const QString& name) const {
    const QString diskName = content_.pageDiskName(name);
    if (diskName.isEmpty())
        return {};
    return share_.shareFile(diskName);
}

QStringList SiteServing::pageNames() const {
    return content_.pageNames();
}

QStringList SiteServing::offeredFileNames() const {
    return content_.offeredFiles();
}

void SiteServing::reloadShareFolder() {
    content_.reloadShareFolder();
}

bool SiteServing::shareNameTaken(const QString& name) {
    return content_.shareNameTaken(name);
}

void SiteServing::fileReceived(const QString& name) {
    content_.fileReceived(name);
}

std::optional<QByteArray> SiteServing::missingShareFolderPage() {
    const QString folder = share_.shareFolder();
    if (QFileInfo(folder).isDir()) {
        missingReported_ = false;
        return std::nullopt;
    }
    if (!missingReported_) {
        missingReported_ = true;
        activity_.appendActivity(QStringLiteral("\r\nThe share folder ") + folder +
                                 QStringLiteral(" can not be found."));
    }
    QFile page(folders_.editableTemplate(QStringLiteral("notfound.htm")));
    if (!page.open(QIODevice::ReadOnly))
        return QByteArray();
    return page.readAll();
}
