#include "clsWebFiles.h"

#include "FolderListing.h"
#include "GeneratedPages.h"

clsWebFiles::clsWebFiles(FileTypes& fileTypes, QString localIP)
    : fileTypes_(fileTypes), localIP_(std::move(localIP)) {}

void clsWebFiles::Load(const QString& directory, std::shared_ptr<const ShareListing> listing) {
    if (!listing)
        listing = std::make_shared<const ShareListing>(directory);
    listing_ = listing;
    if (CountFilesAll(*listing, QStringLiteral("*.*")) == 0) {
        ResetFilesPage(directory);
        return;
    }
    FilesPage page(directory, localIP_);
    for (const ShareEntry& entry : GetFileNames(*listing, QStringLiteral("*.*"), &fileTypes_)) {
        files_.append(entry.offered);
        offered_.insert(entry.name);
        page.UpdateFilesPage(entry.offered);
    }
    if (page.entryCount() == 0)
        ResetFilesPage(directory);
    else
        page.write();
}

bool clsWebFiles::FileExists(const QString& theFile) const {
    return offered_.contains(MatchName(theFile));
}

QString clsWebFiles::DiskName(const QString& theFile) const {
    const QString name = MatchName(theFile);
    return offered_.contains(name) ? listing_->diskName(theFile) : QString();
}
