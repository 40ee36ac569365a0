#include "DirectoryServer.h"

QString DirectoryServerAddress() {
    return QStringLiteral(TAVLO_DIRECTORY_SERVER);
}
