#include "ReceivedFiles.h"

#include "ActivityReport.h"
#include "ServerCounters.h"
#include "ShareNames.h"
#include "UploadReceiver.h"

#include <QDir>

bool IsServerPageName(const QString& name) {
    static const char* const pages[] = {"index.htm",    "files.htm",       "files_blank.htm",
                                        "notfound.htm", "full.htm",        "help.htm",
                                        "upload.htm",   "upload_blank.htm"};
    for (const char* page : pages) {
        if (name.compare(QLatin1String(page), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsReceivableName(const QString& name) {
    return IsAcceptableUploadName(name) && !IsServerPageName(name) && !IsPageName(name);
}

bool IsShareNameTaken(const QString& folder, const QString& name) {
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
    for (const QString& existing : names) {
        if (ReceivedName(existing).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void AnnounceReceivedFile(const UploadParts& parts, UploadHost& host, const QString& name) {
    parts.report.uploadComplete(name);
    parts.counters.setUploadCount(parts.counters.uploadCount() + 1);
    host.fileReceived(name);
}
