#include "ServerStartup.h"

#include "core/ProgramVersion.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

#include <QAction>

ServerStartup::ServerStartup(QString programFolder, UserInteraction& interaction,
                             StartupWindows& windows, QObject* parent)
    : QObject(parent), engine_(std::move(programFolder), interaction), windows_(windows) {}

ServerStartup::~ServerStartup() {
    engine_.setActivitySink(nullptr);
}

LoadResult ServerStartup::start(int splashSeconds) {
    frmSplash::showFor(engine_.programFile(QStringLiteral("splash.jpg")), splashSeconds);

    const bool autoUpdate = engine_.settings().isTrue(QStringLiteral("AU"));

    if (!engine_.logs().open())
        qWarning("Could not open the logs in %s", qPrintable(engine_.programFolder()));

    window_ = std::make_unique<frmMain>(engine_);
    engine_.setActivitySink(window_.get());
    if (auto* mark = window_->findChild<QAction*>(QStringLiteral("mAutoUpdate")))
        mark->setChecked(autoUpdate);
    connect(window_.get(), &frmMain::closing, this, [this] {
        shutdown();
        emit finished();
    });

    const LoadResult result = runLoadSequence(engine_, windows_);
    if (result == LoadResult::Declined)
        return result;
    if (result == LoadResult::Loaded) {
        window_->placeAtHalfScreen();
        window_->setTrayTip(ProgramVersion::trayTip());
    }
    window_->show();
    return result;
}

void ServerStartup::endRun() {
    if (window_ && window_->isVisible())
        window_->close();
    else {
        shutdown();
        emit finished();
    }
}

void ServerStartup::shutdown() {
    engine_.shutdown();
}
