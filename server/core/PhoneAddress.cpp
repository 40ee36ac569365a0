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

std::optional<PhoneAddressAdvice> AdvisePhoneAddress(const QString& localIP, quint16 port,
                                                     const QList<QHostAddress>& machine) {
    const QString trimmed = localIP.trimmed();
    const std::optional<PeerAddress> set = ParsePeerAddress(trimmed, port);
    PhoneAddressAdvice::Reason reason;
    if (trimmed.isEmpty() || !set) {
        reason = PhoneAddressAdvice::Reason::Unset;
    } else if (isLoopback(set->host)) {
        reason = PhoneAddressAdvice::Reason::Loopback;
    } else {
        const QHostAddress literal(set->host);
        if (literal.isNull())
            return std::nullopt; // a host name
        for (const QHostAddress& a : machine)
            if (a.isEqual(literal, QHostAddress::TolerantConversion))
                return std::nullopt;
        reason = PhoneAddressAdvice::Reason::NotThisMachine;
    }
    const std::optional<QString> host = reachableAddress(machine);
    if (!host)
        return std::nullopt; // nothing better to offer
    const quint16 usedPort = set ? set->port : port;
    QString address =
        host->contains(QLatin1Char(':')) ? QLatin1Char('[') + *host + QLatin1Char(']') : *host;
    if (usedPort != 80)
        address += QLatin1Char(':') + QString::number(usedPort);
    return PhoneAddressAdvice{reason, address};
}

QString PhoneAdviceText(const QString& localIP, const PhoneAddressAdvice& advice) {
    const QString tail = QStringLiteral(": the links in your pages will not open on a phone.");
    switch (advice.reason) {
    case PhoneAddressAdvice::Reason::Unset:
        return QStringLiteral("No IP address is set") + tail;
    case PhoneAddressAdvice::Reason::Loopback:
        return QStringLiteral("The IP address ") + localIP.trimmed() +
               QStringLiteral(" is a loopback address") + tail;
    case PhoneAddressAdvice::Reason::NotThisMachine:
        break;
    }
    return QStringLiteral("The IP address ") + localIP.trimmed() +
           QStringLiteral(" is not an address of this machine") + tail;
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
