#include "ServerCache.h"

QString ServerCacheFolder(const ProgramFolders& folders) {
    return folders.written(QStringLiteral("servers"));
}

QString ServerCacheFile(const ProgramFolders& folders, const QString& address) {
    return folders.written(QStringLiteral("servers/") + address + QStringLiteral(".dat"));
}
