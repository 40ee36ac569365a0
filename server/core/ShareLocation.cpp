#include "ShareLocation.h"

void ShareLocation::setShareFolder(const QString& folder) {
    QString cleaned = folder;
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    shareFolder_ = cleaned;
    emit shareFolderChanged(shareFolder_);
}

QString ShareLocation::shareFile(const QString& name) const {
    return shareFolder_ + QLatin1Char('/') + name;
}

void ShareLocation::setLocalIP(const QString& address) {
    localIP_ = address;
    emit localIPChanged(localIP_);
}
