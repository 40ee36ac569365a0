#include "Catalogue.h"

#include "FolderListing.h"
#include "GeneratedPages.h"

Catalogue::Catalogue(QString localIP) : localIP_(std::move(localIP)) {}

void Catalogue::Load(const QString& directory, FileTypes& fileTypes,
                     std::shared_ptr<const ShareListing> listing) {
    if (!listing)
        listing = std::make_shared<const ShareListing>(directory);
    if (WriteFilesPage(directory, Take(directory, fileTypes, std::move(listing)), &pageError_))
        pageError_.clear();
}

QByteArray Catalogue::Take(const QString& directory, FileTypes& fileTypes,
                           std::shared_ptr<const ShareListing> listing) {
    listing_ = std::move(listing);
    const QList<ShareEntry> offered = GetFileNames(*listing_, QStringLiteral("*.*"), &fileTypes);
    for (const ShareEntry& entry : offered) {
        files_.append(entry.offered);
        offered_.insert(entry.name);
    }
    // Nothing offered: the bare template, as it is.
    if (offered.isEmpty())
        return BlankFilesPage(directory);
    FilesPage page(directory, localIP_);
    for (const ShareEntry& entry : offered)
        page.UpdateFilesPage(entry.offered);
    return page.text();
}

bool Catalogue::FileExists(const QString& theFile) const {
    return offered_.contains(MatchName(theFile));
}

QString Catalogue::DiskName(const QString& theFile) const {
    const QString name = MatchName(theFile);
    return offered_.contains(name) ? listing_->diskName(theFile) : QString();
}
