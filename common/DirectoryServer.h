#pragma once

#include <QString>

// Host (optionally host:port) of the server directory that lists the servers, fixed when the
// programs are built.
QString DirectoryServerAddress();
