#include "clsWebPages.h"

#include "DataFile.h"
#include "FolderListing.h"
#include "HitCounter.h"
#include "UserInteraction.h"
#include "core/ServerEngine.h"

#include <memory>
#include <stdexcept>

clsWebPages::clsWebPages(ServerEngine& engine, HitCounter& hitCounter)
    : engine_(engine), hitCounter_(hitCounter) {}

void clsWebPages::Load(const QString& sDirectory) {
    directory_ = sDirectory;
    if (CountFilesAll(sDirectory + QLatin1Char('/'), QStringLiteral("*.htm")) == 0) {
        engine_.interaction().message(QString::fromLatin1(PageStoreTexts::NoPages));
        return;
    }
    for (const ShareEntry& entry : GetFileNames(sDirectory, QStringLiteral("*.htm"))) {
        pages_.append(entry.name);
        if (!diskNames_.contains(entry.name)) // the first of names equal but for case
            diskNames_.insert(entry.name, entry.diskName);
    }
}

bool clsWebPages::PageExists(const QString& thePage) const {
    return diskNames_.contains(MatchName(thePage));
}

QString clsWebPages::DiskName(const QString& thePage) const {
    return diskNames_.value(MatchName(thePage));
}

QByteArray clsWebPages::text(const QString& sFile, const QByteArray& sText) {
    const QString diskName = DiskName(sFile);
    if (diskName.isEmpty())
        throw std::runtime_error("not a page of the share folder");
    const QString path = directory_ + QLatin1Char('/') + diskName;
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file)
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray page = file->readAllLines();

    const bool root =
        MatchName(sFile) == QLatin1String("INDEX.HTM") && sText.toUpper().contains("GET / HTTP/");
    return root ? countRootHit(std::move(page)) : page;
}

QByteArray clsWebPages::countRootHit(QByteArray page) {
    const qint64 count = engine_.hitCount() + 1;
    engine_.setHitCount(count);
    if (!hitCounter_.enabled())
        return page;
    engine_.settings().setValue(QStringLiteral("HCCount"), QString::number(count));
    const QByteArray snippet = hitCounter_.BuildHitCounterHtml();
    const qsizetype at = page.toLower().indexOf("</div>");
    if (at < 0)
        return page + snippet;
    return page.left(at) + "\r\n" + snippet + "\r\n" + page.mid(at);
}
