#pragma once

#include <QString>
#include <QStringList>

// banlist.dat: one banned peer address per line, each taken exactly as written (no trimming;
// an empty line is an empty entry that matches no peer).
namespace BanList {
// Reads the file; a missing file is first created empty. Throws when it can be neither read
// nor created.
QStringList load(const QString& path);
// True when the address equals an entry exactly (case-sensitive).
bool contains(const QStringList& list, const QString& address);
} // namespace BanList
