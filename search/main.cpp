#include "WidgetInteraction.h"
#include "frmSearch.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Closing the window ends the program, also while a search waits in a nested event loop.
    QApplication::setQuitOnLastWindowClosed(false);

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
