#pragma once

#include <QString>

class DirectoryRoutes;

// The release the server programs update to, published from a folder that holds the installer
// (tavlowebserverupdate.exe), its detached signature (tavlowebserverupdate.exe.sig) and VERSION
// (one line: the build number, such as 1.1.0). /index.htm names the build after "- Build ", the
// two files are served as they are. The folder is read at every request, so a new release is
// published by replacing its files. Without a folder, /index.htm is a plain page that names no
// build, and the two files are not found.
void AddReleaseRoutes(DirectoryRoutes& routes, const QString& releaseFolder);
