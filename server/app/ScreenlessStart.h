#pragma once

#include <QString>

class AppSettings;

// A first start without a screen: the licence, the share folder and the address cannot be asked
// there, so the program says how to give them instead and ends, saving nothing.
namespace ScreenlessStart {
// Exit status of such a start.
inline constexpr int CannotAsk = 2;

// Whether the load sequence would ask the user anything: as it does at a first run, when the
// settings hold no share folder (then the licence and the folder) or no address.
bool loadWouldAsk(const AppSettings& settings);

// A few plain lines for standard error, each ending in a line feed: start the program once on a
// desktop, or write the share folder and the address (and a port other than 80) under [Startup]
// in the settings file, which is named by its full path, with the page templates of the program
// folder copied into the share folder.
QString advice(const QString& settingsFile, const QString& programFolder);
} // namespace ScreenlessStart
