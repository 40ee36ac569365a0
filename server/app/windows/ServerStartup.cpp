#include "ServerStartup.h"

#include "ProgramVersion.h"
#include "ServerWindows.h"
#include "UserInteraction.h"
#include "WidgetStartupWindows.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>

ServerStartup::ServerStartup(ProgramFolders folders, UserInteraction& interaction, QObject* parent)
    : QObject(parent), interaction_(interaction), parts_(std::move(folders), interaction) {}

ServerStartup::ServerStartup(ProgramFolders folders, UserInteraction& interaction,
                             StartupWindows& windows, QObject* parent)
    : QObject(parent), interaction_(interaction), parts_(std::move(folders), interaction),
      startupWindows_(&windows) {}

ServerStartup::~ServerStartup() {
    parts_.engine.activity().setSink(nullptr);
}

frmMain* ServerStartup::mainWindow() const {
    return windows_ ? &windows_->main() : nullptr;
}

LoadResult ServerStartup::start(int splashSeconds) {
    ServerEngine& engine = parts_.engine;
    frmSplash::showFor(engine.folders().shipped(QStringLiteral("splash.jpg")), splashSeconds);
    if (endRequested())
        return LoadResult::Ended;

    const bool autoUpdate = engine.settings().isTrue(QStringLiteral("AU"));
    if (autoUpdate) {
        if (parts_.autoUpdate.run() == AutoUpdate::Outcome::InstallerStarted)
            return LoadResult::Updating;
        if (endRequested())
            return LoadResult::Ended;
    }

    engine.logs().open(); // a failure fails the load sequence, which says why

    windows_ = std::make_unique<ServerWindows>(parts_);
    frmMain& window = windows_->main();
    engine.activity().setSink(&window);
    window.menus().autoUpdate->setChecked(autoUpdate);
    connect(&window, &frmMain::closing, this, &ServerStartup::requestEnd);
    if (!startupWindows_) {
        ownStartupWindows_ = std::make_unique<WidgetStartupWindows>(interaction_, QDir::homePath(),
                                                                    windows_->textures());
        startupWindows_ = ownStartupWindows_.get();
    }

    const LoadResult result = parts_.load(*startupWindows_, windows_.get());
    if (result == LoadResult::Declined || result == LoadResult::Ended)
        return result;
    if (endRequested()) // during the load error's box
        return LoadResult::Ended;
    if (result == LoadResult::Loaded) {
        window.placeAtHalfScreen();
        window.setTrayTip(ProgramVersion::trayTip());
    }
    window.show();
    return result;
}

void ServerStartup::requestEnd() {
    interaction_.setEnding();
    // Every event loop returns, nested ones included; a loop started after this returns at once
    // until the application's loop runs again, so the start-up's remaining waits pass quickly.
    QCoreApplication::exit(0);
}

bool ServerStartup::endRequested() const {
    return interaction_.ending();
}

void ServerStartup::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    parts_.shutdown();
}
