#include "AppSettings.h"

#include "SettingsStore.h"

#include <QHash>

#include <stdexcept>

namespace {
QSettings store() {
    return OpenSettingsStore();
}
QString fullKey(const QString& key) {
    return QStringLiteral("Startup/") + key;
}
} // namespace

QString AppSettings::defaultValue(const QString& key) {
    static const QHash<QString, QString> defaults{
        {QStringLiteral("CurrentSkin"), QStringLiteral("0")},
        {QStringLiteral("HCCount"), QStringLiteral("0")},
        {QStringLiteral("HCColor"), QStringLiteral("0")},
        {QStringLiteral("HCFont"), QStringLiteral("0")},
        {QStringLiteral("HCPosition"), QStringLiteral("0")},
        {QStringLiteral("MaxUploadMB"), QStringLiteral("4096")},
        {QStringLiteral("Port"), QStringLiteral("80")},
    };
    return defaults.value(key);
}

QString AppSettings::value(const QString& key) const {
    return store().value(fullKey(key), defaultValue(key)).toString();
}

void AppSettings::setValue(const QString& key, const QString& value) {
    QSettings s = store();
    s.setValue(fullKey(key), value);
    s.sync();
}

int AppSettings::intValue(const QString& key) const {
    bool ok = false;
    const int number = value(key).trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error("setting " + key.toStdString() + " is not a number");
    return number;
}

QString AppSettings::storePath() {
    return store().fileName();
}
