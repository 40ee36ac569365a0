#include "ScreenlessStart.h"

#include "AppSettings.h"

namespace ScreenlessStart {
bool loadWouldAsk(const AppSettings& settings) {
    return settings.value(QStringLiteral("dir")).isEmpty() ||
           settings.value(QStringLiteral("ip")).isEmpty();
}

QString advice(const QString& settingsFile, const QString& programFolder) {
    return QStringLiteral(
               "Tavlo_WebServer: there is no screen, and this first start would ask for the "
               "licence, the folder to share and your address.\n"
               "Start it once on a desktop, or write these lines into %1 and start it again:\n"
               "[Startup]\n"
               "dir=/the/folder/to/share\n"
               "ip=192.0.2.10:8080\n"
               "Port=8080\n"
               "(ip= is the address visitors use, with the port; for port 80 leave out Port= "
               "and the :8080.)\n"
               "Copy files.htm, files_blank.htm, index.htm, notfound.htm, full.htm and "
               "help.htm from %2 into the folder to share.\n"
               "By writing dir= you accept the licence agreement in %2/eula.txt.\n"
               "Nothing was saved.\n")
        .arg(settingsFile, programFolder);
}
} // namespace ScreenlessStart
