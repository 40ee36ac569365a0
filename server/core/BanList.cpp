#include "BanList.h"

#include "AtomicFile.h"
#include "DataFile.h"

#include <stdexcept>

namespace BanList {
QStringList load(const QString& path) {
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file) {
        if (std::unique_ptr<DataFile> created = OpenDataFile(path, FileOpenMode::CreateLines))
            created->close();
        file = OpenDataFile(path, FileOpenMode::ReadLines);
    }
    if (!file)
        throw std::runtime_error("ban list cannot be read");
    QStringList list;
    QByteArray line;
    while (file->readLine(line))
        list.append(QString::fromLatin1(line));
    file->close();
    return list;
}

bool save(const QString& path, const QStringList& list) {
    QByteArray text;
    for (const QString& entry : list)
        text += entry.toLatin1() + "\r\n";
    return WriteFileAtomically(path, text, nullptr);
}

bool contains(const QStringList& list, const QString& address) {
    for (const QString& entry : list) {
        if (entry == address)
            return true;
    }
    return false;
}
} // namespace BanList
