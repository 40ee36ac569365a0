#include "clsWebPages.h"

#include "DataFile.h"
#include "FolderListing.h"
#include "HitCounter.h"
#include "ServerEngine.h"
#include "UserInteraction.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <stdexcept>

#include <sys/stat.h>

namespace {
// What identifies one version of a page file; nullopt when it cannot be told.
std::optional<PageFileStamp> stampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    constexpr qint64 ns = 1000000000;
    return PageFileStamp{
        qint64(info.st_size), qint64(info.st_mtim.tv_sec) * ns + info.st_mtim.tv_nsec,
        qint64(info.st_ctim.tv_sec) * ns + info.st_ctim.tv_nsec, quint64(info.st_ino)};
}

// A file written again within the file system's clock tick keeps its times, so a text read in
// the seconds after a change is not trusted to stay current.
bool settled(const PageFileStamp& stamp) {
    constexpr qint64 settleNs = 2 * qint64(1000000000);
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    return now - std::max(stamp.modifiedNs, stamp.changedNs) >= settleNs;
}
} // namespace

clsWebPages::clsWebPages(ServerEngine& engine, HitCounter& hitCounter)
    : engine_(engine), hitCounter_(hitCounter) {}

void clsWebPages::Load(const QString& sDirectory, std::shared_ptr<const ShareListing> listing) {
    directory_ = sDirectory;
    if (!listing)
        listing = std::make_shared<const ShareListing>(sDirectory);
    if (CountFilesAll(*listing, QStringLiteral("*.htm")) == 0) {
        engine_.interaction().notice(QString::fromLatin1(PageStoreTexts::NoPages));
        return;
    }
    for (const ShareEntry& entry : GetFileNames(*listing, QStringLiteral("*.htm")))
        pages_.append(entry.name);
    listing_ = std::move(listing);
}

bool clsWebPages::PageExists(const QString& thePage) const {
    return !DiskName(thePage).isEmpty();
}

QString clsWebPages::DiskName(const QString& thePage) const {
    const QString name = MatchName(thePage);
    if (!listing_ || !IsPageName(name))
        return {};
    return listing_->diskName(name);
}

QByteArray clsWebPages::text(const QString& sFile, const QByteArray& sText) {
    const QString diskName = DiskName(sFile);
    if (diskName.isEmpty())
        throw std::runtime_error("not a page of the share folder");
    QByteArray page = readPage(diskName);

    const bool root =
        MatchName(sFile) == QLatin1String("INDEX.HTM") && sText.toUpper().contains("GET / HTTP/");
    return root ? countRootHit(std::move(page)) : page;
}

QByteArray clsWebPages::readPage(const QString& diskName) {
    const QString path = directory_ + QLatin1Char('/') + diskName;
    // The last text read is served again while the file is unchanged; an edited page is read
    // anew at once.
    const std::optional<PageFileStamp> stamp = stampOf(path);
    const auto cached = texts_.constFind(diskName);
    if (stamp && cached != texts_.cend() && cached->stamp == *stamp)
        return cached->text;
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file)
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray page = file->readAllLines();
    if (stamp && settled(*stamp) && stampOf(path) == stamp)
        texts_.insert(diskName, CachedPage{*stamp, page});
    else
        texts_.remove(diskName);
    return page;
}

QByteArray clsWebPages::countRootHit(QByteArray page) {
    const qint64 count = engine_.hitCount() + 1;
    engine_.setHitCount(count);
    if (!hitCounter_.enabled())
        return page;
    hitCounter_.countStore().save(count);
    const QByteArray snippet = hitCounter_.BuildHitCounterHtml();
    const qsizetype at = page.toLower().indexOf("</div>");
    if (at < 0)
        return page + snippet;
    return page.left(at) + "\r\n" + snippet + "\r\n" + page.mid(at);
}
