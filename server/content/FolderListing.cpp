#include "FolderListing.h"

#include "FileTypes.h"

#include <QDir>

namespace {
bool matchesPattern(const QString& name, const QString& pattern) {
    if (pattern == QLatin1String("*.*"))
        return true;
    if (!pattern.startsWith(QLatin1String("*.")))
        return name.compare(pattern, Qt::CaseInsensitive) == 0;
    const QString suffix = pattern.mid(1); // ".htm"
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return true;
    // Pages are named .htm or .html.
    return suffix.compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0 &&
           name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

bool counted(const QString& name) {
    return name.contains(QLatin1Char('.')) && !name.startsWith(QLatin1Char('.'));
}

// Every entry of the folder, files and folders alike, in name order ignoring case.
QStringList listFolder(const QString& folder) {
    QDir dir(folder);
    return dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                         QDir::Name | QDir::IgnoreCase);
}
} // namespace

bool OfferableName(const QString& name) {
    for (const QChar c : name) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
            c == QLatin1Char('|') || c.category() == QChar::Other_Control ||
            c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

int CountFilesAll(const QString& sSourcePath, const QString& sFileType) {
    int count = 0;
    for (const QString& name : listFolder(sSourcePath))
        if (counted(name) && matchesPattern(name, sFileType))
            ++count;
    return count;
}

QList<ShareEntry> GetFileNames(const QString& sSourcePath, const QString& sFiles,
                               FileTypes* types) {
    const bool everything = sFiles == QLatin1String("*.*");
    QList<ShareEntry> entries;
    for (const QString& diskName : listFolder(sSourcePath)) {
        if (diskName.startsWith(QLatin1Char('.')) || !matchesPattern(diskName, sFiles))
            continue;
        if (diskName.contains(QChar::ReplacementCharacter))
            continue;
        const QString name = MatchName(diskName);
        if (everything && (!OfferableName(diskName) || (types && !types->IsVisibleType(name))))
            continue;
        entries.append(ShareEntry{name, diskName});
    }
    return entries;
}

void GetFileTypes(const QString& shareFolder, FileTypes& folderTypes) {
    for (const QString& diskName : listFolder(shareFolder)) {
        if (!counted(diskName) || !OfferableName(diskName))
            continue;
        const QString name = MatchName(diskName);
        folderTypes.addShown(name.mid(name.lastIndexOf(QLatin1Char('.')) + 1));
    }
}
