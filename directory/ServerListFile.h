#pragma once

#include <QString>
#include <QStringList>

// servers.dat: the listed servers, one address per line, oldest registration first.

// The addresses stored in the file, at most ServerRegistry::Capacity. Lines that are no server
// address and repeated addresses are skipped and counted. A missing file is an empty list.
QStringList LoadServerListFile(const QString& path, int* skipped);
bool SaveServerListFile(const QString& path, const QStringList& addresses, QString* error);
