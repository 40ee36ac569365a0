#include "ScreenlessPlatform.h"
#include "WidgetInteraction.h"
#include "frmSearch.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Closing the window ends the program, also while a search waits in a nested event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    // The window asks for the text to search for; where nobody can see it, it would wait for
    // ever.
    if (PlatformHasNoScreen()) {
        std::fputs("search: there is no screen to show the search window on, and the search "
                   "text is asked for there.\n"
                   "Start search on a desktop (or from the server's Tools menu there).\n",
                   stderr);
        return 2;
    }

    WidgetInteraction interaction;
    interaction.setDefaultTitle(QStringLiteral("Search"));
    frmSearch window(ProgramFolders::forThisProgram(), interaction);
    interaction.setParentWidget(&window);
    // Every event loop returns, nested ones included, so a run in progress unwinds at once.
    QObject::connect(&window, &frmSearch::closed, &app, [] { QCoreApplication::exit(0); });
    window.show();
    const int code = QApplication::exec();
    interaction.setParentWidget(nullptr);
    return code;
}
