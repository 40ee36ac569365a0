#include "AutoUpdateItem.h"

#include "AppSettings.h"
#include "AutoUpdate.h"
#include "UserInteraction.h"

#include <QAction>

void WireAutoUpdateItem(QAction* item, AppSettings& settings, UserInteraction& ui) {
    item->setCheckable(true);
    item->setChecked(settings.isTrue(QStringLiteral("AU")));
    // Only the user's choice speaks: the start-up setting the mark says nothing.
    QObject::connect(item, &QAction::triggered, item, [&settings, &ui](bool checked) {
        ui.message(QString::fromLatin1(checked ? UpdateTexts::Enabled : UpdateTexts::Disabled));
        settings.setFlag(QStringLiteral("AU"), checked);
    });
}
