#include "ServerStartup.h"
#include "TerminationSignals.h"
#include "WidgetInteraction.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends when the main window closes, not when the splash or a dialog does.
    QApplication::setQuitOnLastWindowClosed(false);

    TerminationSignals termination;
    WidgetInteraction interaction;
    ServerStartup startup(ProgramFolders::forThisProgram(), interaction);
    // A termination signal ends the run as closing the main window does, while starting too.
    QObject::connect(&termination, &TerminationSignals::received, &startup,
                     &ServerStartup::requestEnd);

    int code = 0;
    const LoadResult result = startup.start();
    if (result == LoadResult::Loaded || result == LoadResult::Failed) {
        interaction.setParentWidget(startup.mainWindow());
        code = QApplication::exec();
        interaction.setParentWidget(nullptr);
    }
    // Torn down only now that no event loop runs: no box can return into what is released.
    startup.shutdown();
    return code;
}
