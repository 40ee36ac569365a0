#include "ServerListFile.h"

#include "PeerAddress.h"

#include <QFile>
#include <QSet>

namespace {
// Longer lines are no address; reading them in bounded pieces keeps a damaged file harmless.
constexpr qint64 kMaxLine = 1024;
} // namespace

QStringList LoadServerListFile(const QString& path, int* skipped) {
    QStringList addresses;
    QSet<QString> seen;
    int bad = 0;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            QByteArray line = file.readLine(kMaxLine);
            const bool whole = line.endsWith('\n') || file.atEnd();
            while (!line.endsWith('\n') && !file.atEnd())
                line = file.readLine(kMaxLine); // skip the rest of an over-long line
            const QString address = QString::fromUtf8(line).trimmed();
            if (address.isEmpty())
                continue;
            if (!whole || !IsPeerAddress(address) || seen.contains(address)) {
                ++bad;
                continue;
            }
            seen.insert(address);
            addresses.append(address);
        }
    }
    if (skipped)
        *skipped = bad;
    return addresses;
}
