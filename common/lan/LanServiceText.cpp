#include "LanServiceText.h"

#include "PeerAddress.h"

#include <QHostAddress>

namespace LanServiceText {

QString InstanceName(const QString& hostName) {
    constexpr qsizetype kMaxBytes = 63;
    QString name = QStringLiteral("Tavlo WebServer on ") + hostName;
    while (name.toUtf8().size() > kMaxBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

QString ServerAddress(const QString& hostAddress, quint16 port) {
    QHostAddress parsed;
    if (port == 0 || !parsed.setAddress(hostAddress) || parsed.isLinkLocal() ||
        !parsed.scopeId().isEmpty())
        return {};
    QString address;
    if (parsed.protocol() == QAbstractSocket::IPv4Protocol)
        address = parsed.toString();
    else if (parsed.protocol() == QAbstractSocket::IPv6Protocol)
        address = QLatin1Char('[') + parsed.toString() + QLatin1Char(']');
    else
        return {};
    if (port != 80)
        address += QLatin1Char(':') + QString::number(port);
    return IsPeerAddress(address) ? address : QString();
}

QString ShownName(const QString& name) {
    constexpr qsizetype kMaxChars = 63;
    QString shown;
    for (QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        shown += c;
    }
    if (shown.size() > kMaxChars) {
        shown.truncate(kMaxChars);
        if (shown.back().isHighSurrogate())
            shown.chop(1);
    }
    return shown;
}

QString BoundedValue(const QByteArray& value) {
    constexpr qsizetype kMaxChars = 16;
    if (value.size() > kMaxChars)
        return {};
    for (char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            return {};
    }
    return QString::fromLatin1(value);
}

} // namespace LanServiceText
