#include "HostPort.h"

#include <QHostAddress>

namespace {
std::optional<quint16> portOf(const QString& text, PortUse use) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int port = text.toInt();
    if (port > 65535 || (port == 0 && use != PortUse::Listen))
        return std::nullopt;
    return quint16(port);
}

// Hex digits, ':' and '.' (an IPv4 tail), which keeps zones and blanks out before parsing.
bool isIpv6Literal(const QString& host) {
    for (const QChar c : host)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) && c != QLatin1Char(':') &&
            c != QLatin1Char('.'))
            return false;
    QHostAddress parsed;
    return parsed.setAddress(host) && parsed.protocol() == QAbstractSocket::IPv6Protocol;
}
} // namespace

std::optional<HostPort> SplitHostPort(const QString& text, PortUse use) {
    HostPort split;
    QString rest;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        split.host = text.mid(1, close - 1);
        split.bracketed = true;
        if (!isIpv6Literal(split.host))
            return std::nullopt;
        rest = text.mid(close + 1);
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        split.host = colon < 0 ? text : text.left(colon);
        rest = colon < 0 ? QString() : text.mid(colon);
    }
    if (!rest.isEmpty()) {
        if (!rest.startsWith(QLatin1Char(':')))
            return std::nullopt;
        split.port = portOf(rest.mid(1), use);
        if (!split.port)
            return std::nullopt;
    }
    return split;
}
