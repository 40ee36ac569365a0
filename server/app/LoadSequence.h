#pragma once

class MainWindowRestore;
class ServedContent;
class ServerEngine;
class SiteContent;
class StartupWindows;

// What the main window's load sequence ended with.
enum class LoadResult {
    Loaded,   // every step ran
    Failed,   // a step failed: the error message was shown and the rest skipped
    Declined, // the licence agreement was declined at the first run: end the program
    Ended,    // the program was asked to end while a window or box of the sequence was open
    Updating, // an update installer was started before the sequence: end the program at once
};

// The main window's load sequence: the logs checked, share folder and address (asking at the
// first run), leftovers of unfinished uploads removed, generated pages, content, listening,
// restored options and, given the windows, their pinned panels, skins and tray icon. After each
// window or box it stops, saving nothing more, once the interaction says the program is ending. The
// connections serve `served`, the view of `site`.
LoadResult runLoadSequence(ServerEngine& engine, SiteContent& site, ServedContent& served,
                           StartupWindows& windows, MainWindowRestore* window = nullptr);

// The texts of the sequence.
namespace LoadTexts {
inline constexpr char LoadError[] = "There was an error loading main form.";
inline constexpr char EnterIP[] = "Enter your IP address";
inline constexpr char InvalidIP[] = "The IP entered is invalid.  Please try again.";
} // namespace LoadTexts
