#pragma once

#include <QString>
#include <QStringList>

// servers.dat, where earlier versions kept their servers: one address per line, oldest
// registration first. Read once, into a new store.

// The addresses stored in the file. Lines that are no server address and repeated addresses are
// skipped and counted. A missing file is an empty list.
QStringList LoadServerListFile(const QString& path, int* skipped);
