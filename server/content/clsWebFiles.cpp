#include "clsWebFiles.h"

#include "FolderListing.h"
#include "GeneratedPages.h"

clsWebFiles::clsWebFiles(FileTypes& fileTypes, QString localIP)
    : fileTypes_(fileTypes), localIP_(std::move(localIP)) {}

void clsWebFiles::Load(const QString& sDirectory) {
    if (CountFilesAll(sDirectory + QLatin1Char('/'), QStringLiteral("*.*")) == 0) {
        ResetFilesPage(sDirectory);
        return;
    }
    FilesPage page(sDirectory, localIP_);
    for (const ShareEntry& entry : GetFileNames(sDirectory, QStringLiteral("*.*"), &fileTypes_)) {
        files_.append(entry.name);
        if (!diskNames_.contains(entry.name)) // the first of names equal but for case
            diskNames_.insert(entry.name, entry.diskName);
        page.UpdateFilesPage(entry.name);
    }
    if (page.entryCount() == 0)
        ResetFilesPage(sDirectory);
    else
        page.write();
}

bool clsWebFiles::FileExists(const QString& theFile) const {
    return diskNames_.contains(MatchName(theFile));
}

QString clsWebFiles::DiskName(const QString& theFile) const {
    return diskNames_.value(MatchName(theFile));
}
