#include "AutoUpdateItem.h"

#include "AutoUpdate.h"
#include "ServerEngine.h"
#include "UserInteraction.h"

#include <QAction>
#include <QMenu>

QAction* addAutoUpdateItem(QMenu* menu, ServerEngine& engine) {
    auto* item = new QAction(QStringLiteral("Auto Update"), menu);
    item->setObjectName(QStringLiteral("mAutoUpdate"));
    item->setCheckable(true);
    item->setChecked(engine.settings().isTrue(QStringLiteral("AU")));
    // Only the user's choice speaks: the start-up setting the mark says nothing.
    QObject::connect(item, &QAction::triggered, &engine, [&engine](bool checked) {
        engine.interaction().message(
            QString::fromLatin1(checked ? UpdateTexts::Enabled : UpdateTexts::Disabled));
        engine.settings().setFlag(QStringLiteral("AU"), checked);
    });
    menu->addAction(item);
    return item;
}
