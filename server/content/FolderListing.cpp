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
    QSet<QString> twinNames; // upper-case names of more than one entry
    for (const QString& diskName : names) {
        if (!IsShareName(diskName))
            continue;
        const QString name = MatchName(diskName);
        if (diskNames_.contains(name)) {
            if (diskName.contains(QLatin1Char('.')))
                twinNames.insert(name);
        } else {
            diskNames_.insert(name, diskName);
        }
        // Uploads compare names in the form they are received in: one on disk in another
        // form (decomposed) takes that name too.
        const QString composed = ReceivedName(diskName);
        if (composed != diskName && !receivedNames_.contains(MatchName(composed)))
            receivedNames_.insert(MatchName(composed), diskName);
        if (diskName.contains(QLatin1Char('.')))
            entries_.append(ShareEntry{name, diskName, name});
    }
    for (ShareEntry& entry : entries_) {
        if (twinNames.contains(entry.name)) {
            entry.offered = entry.diskName;
            caseTwins_.insert(entry.diskName);
        }
    }
}

QString ShareListing::diskName(const QString& requested) const {
    if (caseTwins_.contains(requested))
        return requested;
    return diskNames_.value(MatchName(requested));
}

QString ShareListing::takenBy(const QString& receivedName) const {
    const QString name = MatchName(receivedName);
    const QString diskName = diskNames_.value(name);
    return diskName.isEmpty() ? receivedNames_.value(name) : diskName;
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
