#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// Whether a server's address ("host" or "host:port", as list.htm holds them) is this server:
// the port it listens on, and a host that is the address the pages carry, a loopback address
// or one of the machine's own. The directory lists this server too; offering it as a remote
// server would upload into our own share folder.
bool IsOwnServer(const QString& address, const QString& localIP, quint16 listeningPort,
                 const QList<QHostAddress>& machine);
