#include "SearchItem.h"

#include "UserInteraction.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

void StartSearchTool(UserInteraction& ui, const QString& programFolder) {
    const QString program = programFolder + QStringLiteral("/search");
    if (QFileInfo(program).isExecutable() && ui.startProcess(program))
        return;
    ui.message(QStringLiteral("The search tool could not be started: ") + program,
               UserInteraction::Icon::Warning);
}

QAction* addSearchItem(QMenu* menu, UserInteraction& ui, const QString& programFolder) {
    QAction* search = menu->addAction(QStringLiteral("Search"));
    search->setObjectName(QStringLiteral("mSearch"));
    QObject::connect(search, &QAction::triggered, menu,
                     [&ui, programFolder] { StartSearchTool(ui, programFolder); });
    return search;
}
