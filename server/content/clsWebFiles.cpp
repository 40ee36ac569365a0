#include "clsWebFiles.h"

#include "FolderListing.h"
#include "GeneratedPages.h"

clsWebFiles::clsWebFiles(FileTypes& fileTypes, QString localIP)
    : fileTypes_(fileTypes), localIP_(std::move(localIP)) {}

void clsWebFiles::Load(const QString& directory, std::shared_ptr<const ShareListing> listing) {
    if (!listing)
        listing = std::make_shared<const ShareListing>(directory);
    listing_ = listing;
    FilesPage page(directory, localIP_);
    if (CountFilesAll(*listing, QStringLiteral("*.*")) > 0) {
        for (const ShareEntry& entry : GetFileNames(*listing, QStringLiteral("*.*"), &fileTypes_)) {
            files_.append(entry.offered);
            offered_.insert(entry.name);
            page.UpdateFilesPage(entry.offered);
        }
    }
    // Nothing offered: the bare template, as it is.
    const bool written = page.entryCount() == 0
                             ? WriteFilesPage(directory, BlankFilesPage(directory), &pageError_)
                             : page.write(&pageError_);
    if (written)
        pageError_.clear();
}

bool clsWebFiles::FileExists(const QString& theFile) const {
    return offered_.contains(MatchName(theFile));
}

QString clsWebFiles::DiskName(const QString& theFile) const {
    const QString name = MatchName(theFile);
    return offered_.contains(name) ? listing_->diskName(theFile) : QString();
}
