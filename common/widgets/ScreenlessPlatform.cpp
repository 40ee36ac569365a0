#include "ScreenlessPlatform.h"

#include <QGuiApplication>

bool PlatformHasNoScreen() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}
