#include "PeerAddress.h"

#include <QHostAddress>

namespace {
bool isHostNameChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char('-');
}

// A host name or IPv4 address: labels of letters, digits and '-', joined by single dots.
bool isPlainHost(const QString& host) {
    if (host.isEmpty() || host.size() > 253 || host.startsWith(QLatin1Char('.')) ||
        host.startsWith(QLatin1Char('-')) || host.contains(QStringLiteral("..")))
        return false;
    for (QChar c : host)
        if (!isHostNameChar(c))
            return false;
    return true;
}

std::optional<quint16> portOf(const QString& text) {
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}
} // namespace

std::optional<PeerAddress> ParsePeerAddress(const QString& text, quint16 defaultPort) {
    QString host;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            port = rest.mid(1);
            if (port.isEmpty())
                return std::nullopt;
        }
        QHostAddress parsed;
        if (host.isEmpty() || !parsed.setAddress(host) ||
            parsed.protocol() != QAbstractSocket::IPv6Protocol || host.contains(QLatin1Char('%')))
            return std::nullopt;
        for (QChar c : host)
            if (!isHostNameChar(c) && c != QLatin1Char(':'))
                return std::nullopt;
    } else {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        host = colon < 0 ? text : text.left(colon);
        if (colon >= 0) {
            port = text.mid(colon + 1);
            if (port.isEmpty())
                return std::nullopt;
        }
        if (!isPlainHost(host))
            return std::nullopt;
    }
    PeerAddress address{host, defaultPort};
    if (!port.isEmpty()) {
        const std::optional<quint16> number = portOf(port);
        if (!number)
            return std::nullopt;
        address.port = *number;
    }
    return address;
}
