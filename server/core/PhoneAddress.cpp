#include "PhoneAddress.h"

#include "PeerAddress.h"

#include <QNetworkInterface>

#include <optional>

namespace {
bool isLoopback(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// The first address another machine can reach: IPv4 first, then IPv6 that needs no scope.
std::optional<QString> reachableAddress(const QList<QHostAddress>& machine) {
    for (const bool v4 : {true, false}) {
        for (const QHostAddress& a : machine) {
            if (a.isLoopback() || a.isNull() || a.isLinkLocal() ||
                (a.protocol() == QAbstractSocket::IPv4Protocol) != v4)
                continue;
            QHostAddress plain = a;
            plain.setScopeId(QString());
            return plain.toString();
        }
    }
    return std::nullopt;
}
} // namespace

QString PhoneUrl(const QString& localIP, quint16 port, const QList<QHostAddress>& machine) {
    const std::optional<PeerAddress> set = ParsePeerAddress(localIP.trimmed(), port);
    QString host;
    if (set)
        port = set->port; // an address given with its port keeps it
    if (set && !isLoopback(set->host)) {
        host = set->host;
    } else {
        host = reachableAddress(machine).value_or(set ? set->host : QStringLiteral("127.0.0.1"));
    }
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QString portPart = port == 80 ? QString() : QLatin1Char(':') + QString::number(port);
    return QStringLiteral("http://") + host + portPart + QLatin1Char('/');
}

QList<QHostAddress> MachineAddresses() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || !(i.flags() & QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry& entry : i.addressEntries())
            addresses.append(entry.ip());
    }
    return addresses;
}
