#pragma once

#include "ProgramFolders.h"

#include <QString>

// Where the programs keep the file lists (files.htm) fetched from other servers: a folder of
// their own, "servers" among the programs' written files, one file per address (address + ".dat").
// An address comes from another machine's page, so the lists never lie among the program's own
// files: a server called "banlist" or "ips" cannot overwrite banlist.dat or ips.dat.
//
//   DownloadUrlToFile(url, ServerCacheFile(folders, address), ...);

// The folder of the fetched lists among the written files.
QString ServerCacheFolder(const ProgramFolders& folders);

// The file that holds the list last fetched from the address; the folder is made (again) when
// it is missing.
QString ServerCacheFile(const ProgramFolders& folders, const QString& address);
