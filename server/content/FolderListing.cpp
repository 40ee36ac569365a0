#include "FolderListing.h"

#include "FileTypes.h"
#include "ShareNames.h"

#include <QDir>

namespace {
bool matchesPattern(const QString& name, const QString& pattern) {
    if (pattern == QLatin1String("*.*"))
        return true;
    if (pattern.compare(QLatin1String("*.htm"), Qt::CaseInsensitive) == 0)
        return IsPageName(name);
    if (!pattern.startsWith(QLatin1String("*.")))
        return name.compare(pattern, Qt::CaseInsensitive) == 0;
    return name.endsWith(pattern.mid(1), Qt::CaseInsensitive);
}
} // namespace

ShareListing::ShareListing(const QString& folder) {
    const QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& diskName : names) {
        if (!IsShareName(diskName))
            continue;
        const QString name = MatchName(diskName);
        if (!diskNames_.contains(name))
            diskNames_.insert(name, diskName);
        if (diskName.contains(QLatin1Char('.')))
            entries_.append(ShareEntry{name, diskName});
    }
}

int CountFilesAll(const ShareListing& listing, const QString& pattern) {
    int count = 0;
    for (const ShareEntry& entry : listing.entries())
        count += matchesPattern(entry.diskName, pattern);
    return count;
}

QList<ShareEntry> GetFileNames(const ShareListing& listing, const QString& pattern,
                               FileTypes* types) {
    const bool everything = pattern == QLatin1String("*.*");
    QList<ShareEntry> entries;
    for (const ShareEntry& entry : listing.entries()) {
        if (!matchesPattern(entry.diskName, pattern))
            continue;
        if (everything && types && !types->IsVisibleType(entry.name))
            continue;
        entries.append(entry);
    }
    return entries;
}

void GetFileTypes(const QString& shareFolder, FileTypes& folderTypes) {
    const ShareListing listing(shareFolder);
    for (const ShareEntry& entry : listing.entries())
        folderTypes.addShown(entry.name.mid(entry.name.lastIndexOf(QLatin1Char('.')) + 1));
}
