#include "AppSettings.h"
#include "ScreenlessInteraction.h"
#include "ScreenlessPlatform.h"
#include "ScreenlessStart.h"
#include "ServerStartup.h"
#include "TerminationSignals.h"
#include "WidgetInteraction.h"
#include "frmMain.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends when the main window closes, not when the splash or a dialog does.
    QApplication::setQuitOnLastWindowClosed(false);

    // Without a screen the first run's windows would wait for ever: say how to go on instead,
    // before anything is shown or written.
    const bool noScreen = PlatformHasNoScreen();
    if (noScreen && ScreenlessStart::loadWouldAsk(AppSettings())) {
        const QString advice = ScreenlessStart::advice(AppSettings::storePath(),
                                                       QCoreApplication::applicationDirPath());
        std::fputs(advice.toLocal8Bit().constData(), stderr);
        return ScreenlessStart::CannotAsk;
    }

    TerminationSignals termination;
    WidgetInteraction widgets;
    ScreenlessInteraction screenless(widgets, QStringLiteral("Tavlo_WebServer"));
    UserInteraction& interaction = noScreen ? static_cast<UserInteraction&>(screenless) : widgets;
    ServerStartup startup(ProgramFolders::forThisProgram(), interaction);
    // A termination signal ends the run as closing the main window does, while starting too.
    QObject::connect(&termination, &TerminationSignals::received, &startup,
                     &ServerStartup::requestEnd);

    int code = 0;
    const LoadResult result = startup.start();
    if (result == LoadResult::Loaded || result == LoadResult::Failed) {
        widgets.setParentWidget(startup.mainWindow());
        code = QApplication::exec();
        widgets.setParentWidget(nullptr);
    }
    // Torn down only now that no event loop runs: no box can return into what is released.
    startup.shutdown();
    return code;
}
