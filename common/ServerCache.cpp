#include "ServerCache.h"

#include <QDir>

QString ServerCacheFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/servers");
}

QString ServerCacheFile(const QString& programFolder, const QString& address) {
    const QString folder = ServerCacheFolder(programFolder);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + address + QStringLiteral(".dat");
}
