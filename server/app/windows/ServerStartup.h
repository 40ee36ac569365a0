#pragma once

#include "ServerParts.h"

#include <QObject>

#include <memory>

class ServerWindows;
class StartupWindows;
class UserInteraction;
class frmMain;

// Brings the server program up and down: splash, the update check when "AU" is on, the logs,
// the main window with its load sequence, and the shutdown once the program has stopped running.
class ServerStartup : public QObject {
    Q_OBJECT
public:
    // The first-run windows are the program's own, wearing the skins.
    ServerStartup(ProgramFolders folders, UserInteraction& interaction, QObject* parent = nullptr);
    // The first-run windows are these (tests script them).
    ServerStartup(ProgramFolders folders, UserInteraction& interaction, StartupWindows& windows,
                  QObject* parent = nullptr);
    ~ServerStartup() override;

    // Runs the start-up; the main window is shown unless the licence was declined, the
    // program was asked to end meanwhile (Ended) or an update installer was started (Updating;
    // then neither the logs nor the main window were opened).
    LoadResult start(int splashSeconds = 5);

    ServerParts& parts() { return parts_; }
    ServerEngine& engine() { return parts_.engine; }
    AutoUpdate& autoUpdate() { return parts_.autoUpdate; }
    // The main window once start() has created it.
    frmMain* mainWindow() const;

    // Asks the program to end (the main window closed, Quit, a termination signal): every
    // running event loop returns, that of a box open at this moment too, and the interaction is
    // marked as ending, so the start-up stops at its next step and nothing asks again. Nothing is
    // torn down here, so whatever waited on the box goes on with a live engine.
    void requestEnd();
    bool endRequested() const;

    // Releases what the run holds and closes the logs with every line written: once, when no
    // event loop runs any more (after the start-up or the application's loop has returned).
    // Later calls do nothing.
    void shutdown();

private:
    UserInteraction& interaction_;
    ServerParts parts_;
    std::unique_ptr<ServerWindows> windows_;
    // The first-run windows: given, or the program's own once the main window exists.
    StartupWindows* startupWindows_ = nullptr;
    std::unique_ptr<StartupWindows> ownStartupWindows_;
    bool shutDown_ = false;
};
