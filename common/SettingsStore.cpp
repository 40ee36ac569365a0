#include "SettingsStore.h"

QSettings OpenSettingsStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QStringLiteral("Tavlo_WebServer"), QStringLiteral("Tavlo_WebServer"));
}
