#pragma once

#include "core/LoadSequence.h"
#include "core/ServerEngine.h"

#include <QObject>

#include <memory>

class StartupWindows;
class UserInteraction;
class frmMain;

// Brings the server program up and down: splash, the auto-update mark, the logs, the main
// window with its load sequence, and the shutdown when the window closes.
class ServerStartup : public QObject {
    Q_OBJECT
public:
    ServerStartup(QString programFolder, UserInteraction& interaction, StartupWindows& windows,
                  QObject* parent = nullptr);
    ~ServerStartup() override;

    // Runs the start-up; the main window is shown unless the licence was declined.
    LoadResult start(int splashSeconds = 5);

    ServerEngine& engine() { return engine_; }
    // The main window once start() has created it.
    frmMain* mainWindow() const { return window_.get(); }

    // Closes the main window, which ends the run.
    void endRun();
    // Releases what the run holds and closes the logs with every line written. Safe to repeat.
    void shutdown();

signals:
    // The main window has closed and the shutdown has run: the program should end.
    void finished();

private:
    ServerEngine engine_;
    StartupWindows& windows_;
    std::unique_ptr<frmMain> window_;
};
