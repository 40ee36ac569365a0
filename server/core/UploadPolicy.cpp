#include "UploadPolicy.h"

#include "AppSettings.h"

UploadPolicy::UploadPolicy(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

void UploadPolicy::setUploadingAllowed(bool on) {
    if (on == uploadingAllowed_)
        return;
    uploadingAllowed_ = on;
    settings_.setFlag(QStringLiteral("Uploading"), on);
    emit uploadingAllowedChanged(on);
}

qint64 UploadPolicy::maxUploadBytes() const {
    const QString key = QStringLiteral("MaxUploadMB");
    bool ok = false;
    qint64 mb = settings_.value(key).trimmed().toLongLong(&ok);
    if (!ok || mb < 0 || mb > (qint64(1) << 40))
        mb = AppSettings::defaultValue(key).toLongLong();
    return mb * 1024 * 1024;
}
