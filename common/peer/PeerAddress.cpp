#include "PeerAddress.h"

#include "HostPort.h"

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
} // namespace

std::optional<PeerAddress> ParsePeerAddress(const QString& text, quint16 defaultPort) {
    const std::optional<HostPort> split = SplitHostPort(text, PortUse::Connect);
    if (!split || (!split->bracketed && !isPlainHost(split->host)))
        return std::nullopt;
    return PeerAddress{split->host, split->port.value_or(defaultPort)};
}
