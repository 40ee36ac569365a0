#include "SearchItem.h"

#include "UserInteraction.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

void StartSearchTool(UserInteraction& ui, const QString& program) {
    if (QFileInfo(program).isExecutable() && ui.startProcess(program))
        return;
    ui.message(QStringLiteral("The search tool could not be started: ") + program,
               UserInteraction::Icon::Warning);
}

QAction* addSearchItem(QMenu* menu, UserInteraction& ui, const QString& program) {
    QAction* search = menu->addAction(QStringLiteral("Search"));
    search->setObjectName(QStringLiteral("mSearch"));
    QObject::connect(search, &QAction::triggered, menu,
                     [&ui, program] { StartSearchTool(ui, program); });
    return search;
}
