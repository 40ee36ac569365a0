#include "DirectoryServer.h"

#include "PeerAddress.h"
#include "SettingsStore.h"

namespace {
const QString kKey = QStringLiteral("Startup/DirectoryServer");
} // namespace

QString DirectoryServerAddress() {
    return QStringLiteral(TAVLO_DIRECTORY_SERVER);
}

bool IsDirectoryServerAddress(const QString& address) {
    return address.isEmpty() || IsPeerAddress(address);
}

DirectoryServerChoice ConfiguredDirectoryServer() {
    const QSettings store = OpenSettingsStore();
    if (!store.contains(kKey))
        return {DirectoryServerAddress(), {}};
    // The address goes into every URL asked of the directory: only a plain one is taken.
    const QString stored = store.value(kKey).toString();
    if (!IsDirectoryServerAddress(stored))
        return {QString(), stored};
    return {stored, {}};
}

void StoreDirectoryServer(const QString& address) {
    QSettings store = OpenSettingsStore();
    store.setValue(kKey, address);
    store.sync();
}
