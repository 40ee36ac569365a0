#include "OwnServer.h"

#include "PeerAddress.h"

bool IsOwnServer(const QString& address, const QString& localIP, quint16 listeningPort,
                 const QList<QHostAddress>& machine) {
    const std::optional<PeerAddress> server = ParsePeerAddress(address.trimmed());
    if (!server || listeningPort == 0 || server->port != listeningPort)
        return false;
    const std::optional<PeerAddress> own = ParsePeerAddress(localIP.trimmed(), listeningPort);
    if (own && own->host.compare(server->host, Qt::CaseInsensitive) == 0)
        return true;
    if (server->host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress host(server->host);
    if (host.isNull())
        return false;
    if (host.isLoopback())
        return true;
    for (const QHostAddress& a : machine)
        if (a.isEqual(host, QHostAddress::TolerantConversion))
            return true;
    return false;
}
