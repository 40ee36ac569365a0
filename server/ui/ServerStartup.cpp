#include "ServerStartup.h"

#include "ProgramVersion.h"
#include "UserInteraction.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QAction>
#include <QCoreApplication>

ServerStartup::ServerStartup(ProgramFolders folders, UserInteraction& interaction,
                             StartupWindows& windows, QObject* parent)
    : QObject(parent), interaction_(interaction), parts_(std::move(folders), interaction),
      autoUpdate_(engine_.folders(), interaction), windows_(windows) {}

ServerStartup::~ServerStartup() {
    engine_.setActivitySink(nullptr);
}

LoadResult ServerStartup::start(int splashSeconds) {
    frmSplash::showFor(engine_.folders().shipped(QStringLiteral("splash.jpg")), splashSeconds);
    if (endRequested())
        return LoadResult::Ended;

    const bool autoUpdate = engine_.settings().isTrue(QStringLiteral("AU"));
    if (autoUpdate) {
        if (autoUpdate_.run() == AutoUpdate::Outcome::InstallerStarted)
            return LoadResult::Updating;
        if (endRequested())
            return LoadResult::Ended;
    }

    engine_.logs().open(); // a failure fails the load sequence, which says why

    window_ = std::make_unique<frmMain>(engine_);
    engine_.setActivitySink(window_.get());
    if (auto* mark = window_->findChild<QAction*>(QStringLiteral("mAutoUpdate")))
        mark->setChecked(autoUpdate);
    connect(window_.get(), &frmMain::closing, this, &ServerStartup::requestEnd);

    const LoadResult result = runLoadSequence(engine_, windows_, window_.get());
    if (result == LoadResult::Declined || result == LoadResult::Ended)
        return result;
    if (endRequested()) // during the load error's box
        return LoadResult::Ended;
    if (result == LoadResult::Loaded) {
        window_->placeAtHalfScreen();
        window_->setTrayTip(ProgramVersion::trayTip());
    }
    window_->show();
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
