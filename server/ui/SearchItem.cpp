/*
 * Wires the search menu item to start an external program, and warns the user when that program
 * cannot run.
 */
#include "SearchItem.h"

#include "UserInteraction.h"

#include <QAction>
#include <QFileInfo>

void StartSearchTool(UserInteraction& ui, const QString& program) {
    // The executable check runs first, so startProcess is never tried on a file the check rejects.
    if (QFileInfo(program).isExecutable() && ui.startProcess(program))
        return;
    ui.message(QStringLiteral("The search tool could not be started: ") + program,
               UserInteraction::Icon::Warning);
}

void WireSearchItem(QAction* item, UserInteraction& ui, const QString& program) {
    QObject::connect(item, &QAction::triggered, item,
                     [&ui, program] { StartSearchTool(ui, program); });
}
