#include "ProgramVersion.h"

namespace ProgramVersion {
QString numbers(int major, int minor, int revision) {
    return QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.') +
           QString::number(revision);
}
QString buildText(int major, int minor, int revision) {
    return QStringLiteral("Build ") + numbers(major, minor, revision);
}
QString trayTip(int major, int minor, int revision) {
    return QStringLiteral("Tavlo WebServer ") + buildText(major, minor, revision);
}
QString numbers() {
    return numbers(TAVLO_VERSION_MAJOR, TAVLO_VERSION_MINOR, TAVLO_VERSION_PATCH);
}
QString buildText() {
    return buildText(TAVLO_VERSION_MAJOR, TAVLO_VERSION_MINOR, TAVLO_VERSION_PATCH);
}
QString trayTip() {
    return trayTip(TAVLO_VERSION_MAJOR, TAVLO_VERSION_MINOR, TAVLO_VERSION_PATCH);
}
} // namespace ProgramVersion
