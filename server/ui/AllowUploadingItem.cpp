#include "AllowUploadingItem.h"

#include "UploadPolicy.h"

#include <QAction>

void WireAllowUploadingItem(QAction* item, UploadPolicy& policy) {
    item->setCheckable(true);
    item->setChecked(policy.uploadingAllowed());
    QObject::connect(item, &QAction::toggled, &policy, &UploadPolicy::setUploadingAllowed);
    QObject::connect(&policy, &UploadPolicy::uploadingAllowedChanged, item, &QAction::setChecked);
}
