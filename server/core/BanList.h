#pragma once

#include <QString>
#include <QStringList>

// banlist.dat: one banned peer address per line, each taken exactly as written (no trimming;
// an empty line is an empty entry that matches no peer).
namespace BanList {
// Reads the file; a missing file is first created empty. Throws when it can be neither read
// nor created.
QStringList load(const QString& path);
// Replaces the file with the list, one entry per line ended by CR LF. All or nothing: when the
// file cannot be written it keeps its old content and this returns false.
bool save(const QString& path, const QStringList& list);
// True when the address equals an entry exactly (case-sensitive).
bool contains(const QStringList& list, const QString& address);
} // namespace BanList
