#include "AllowUploadingItem.h"

#include "ServerEngine.h"

#include <QAction>
#include <QMenu>

QAction* addAllowUploadingItem(QMenu* menu, ServerEngine& engine) {
    auto* item = new QAction(QStringLiteral("Allow Uploading"), menu);
    item->setObjectName(QStringLiteral("mAllowUploading"));
    item->setCheckable(true);
    item->setChecked(engine.uploadingAllowed());
    QObject::connect(item, &QAction::toggled, &engine, &ServerEngine::setUploadingAllowed);
    QObject::connect(&engine, &ServerEngine::uploadingAllowedChanged, item, &QAction::setChecked);
    menu->addAction(item);
    return item;
}
