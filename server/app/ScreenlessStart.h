#pragma once

#include <QString>

// A first start without a screen: the licence, the share folder and the address cannot be asked
// there, so the program says how to give them instead and ends, saving nothing.
namespace ScreenlessStart {
// Exit status of such a start.
inline constexpr int CannotAsk = 2;

// A few plain lines for standard error, each ending in a line feed: start the program once on a
// desktop, or write the share folder and the address (and a port other than 80) under [Startup]
// in the settings file, which is named by its full path, with the page templates of the program
// folder copied into the share folder.
QString advice(const QString& settingsFile, const QString& programFolder);
} // namespace ScreenlessStart
