#include "core/LoadSequence.h"
#include "ui/ServerStartup.h"
#include "ui/TerminationSignals.h"
#include "ui/WidgetInteraction.h"
#include "ui/WidgetStartupWindows.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends when the main window closes, not when the splash or a dialog does.
    QApplication::setQuitOnLastWindowClosed(false);

    TerminationSignals termination;
    WidgetInteraction interaction;
    WidgetStartupWindows windows(interaction, QDir::homePath());
    ServerStartup startup(QCoreApplication::applicationDirPath(), interaction, windows);

    bool running = false;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&](int) {
        if (running) {
            startup.endRun();
            return;
        }
        // Still starting (splash, first-run windows): nothing is listening yet.
        startup.shutdown();
        std::exit(0);
    });
    QObject::connect(&startup, &ServerStartup::finished, &app, &QCoreApplication::quit);

    if (startup.start() == LoadResult::Declined)
        return 0;
    interaction.setParentWidget(startup.mainWindow());
    running = true;
    const int code = QApplication::exec();
    startup.shutdown();
    return code;
}
