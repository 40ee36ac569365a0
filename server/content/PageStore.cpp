#include "PageStore.h"

#include "Clock.h"
#include "DataFile.h"
#include "FolderListing.h"

#include <QFile>

#include <memory>
#include <stdexcept>

#include <sys/stat.h>

std::optional<PageFileStamp> PageFileStampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    constexpr qint64 ns = 1000000000;
    return PageFileStamp{
        qint64(info.st_size), qint64(info.st_mtim.tv_sec) * ns + info.st_mtim.tv_nsec,
        qint64(info.st_ctim.tv_sec) * ns + info.st_ctim.tv_nsec, quint64(info.st_ino)};
}

bool IsSettledPage(const PageFileStamp& stamp) {
    constexpr qint64 settleNs = 2 * qint64(1000000000);
    const qint64 now = Clock::current().epochNs();
    return now - std::max(stamp.modifiedNs, stamp.changedNs) >= settleNs;
}

bool PageStore::Load(const QString& directory, std::shared_ptr<const ShareListing> listing) {
    directory_ = directory;
    if (!listing)
        listing = std::make_shared<const ShareListing>(directory);
    if (CountFilesAll(*listing, QStringLiteral("*.htm")) == 0)
        return false;
    for (const ShareEntry& entry : GetFileNames(*listing, QStringLiteral("*.htm")))
        pages_.append(entry.name);
    listing_ = std::move(listing);
    return true;
}

bool PageStore::PageExists(const QString& thePage) const {
    return !DiskName(thePage).isEmpty();
}

QString PageStore::DiskName(const QString& thePage) const {
    // The page rule ignores case already: the name is upper-cased once, by the listing.
    if (!listing_ || !IsPageName(thePage))
        return {};
    return listing_->diskName(thePage);
}

QByteArray PageStore::text(const QString& thePage) {
    const QString diskName = DiskName(thePage);
    if (diskName.isEmpty())
        throw std::runtime_error("not a page of the share folder");
    return readPage(diskName);
}

QByteArray PageStore::readPage(const QString& diskName) {
    const QString path = directory_ + QLatin1Char('/') + diskName;
    // The last text read is served again while the file is unchanged; an edited page is read
    // anew at once.
    const std::optional<PageFileStamp> stamp = PageFileStampOf(path);
    const auto cached = texts_.constFind(diskName);
    if (stamp && cached != texts_.cend() && cached->stamp == *stamp)
        return cached->text;
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file)
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray page = file->readAllLines();
    if (stamp && IsSettledPage(*stamp) && PageFileStampOf(path) == stamp)
        texts_.insert(diskName, CachedPage{*stamp, page});
    else
        texts_.remove(diskName);
    return page;
}
