#include "AllowUploadingItem.h"

#include "ServerEngine.h"

#include <QAction>

void WireAllowUploadingItem(QAction* item, ServerEngine& engine) {
    item->setCheckable(true);
    item->setChecked(engine.uploadingAllowed());
    QObject::connect(item, &QAction::toggled, &engine, &ServerEngine::setUploadingAllowed);
    QObject::connect(&engine, &ServerEngine::uploadingAllowedChanged, item, &QAction::setChecked);
}
