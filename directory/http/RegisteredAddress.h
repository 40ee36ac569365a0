#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The address a server is listed under: the address it connected from (IPv6 in brackets, an
// IPv4 peer of a dual-stack socket as plain IPv4), with ":port" when it listens on another port
// than 80. A server cannot list anybody else.
//
//   RegisteredAddress("10.0.0.5", {})      -> "10.0.0.5"
//   RegisteredAddress("10.0.0.5", 8081)    -> "10.0.0.5:8081"
//   RegisteredAddress("::1", 8081)         -> "[::1]:8081"
//   RegisteredAddress("10.0.0.5", 80)      -> "10.0.0.5" (port 80 is the plain address)
QString RegisteredAddress(const QString& peerIP, std::optional<quint16> port);

// The port a page's query asks for ("port=8081"; other fields are ignored).
struct PortQuery {
    bool valid = true;           // false: a port field that is not a number from 1 to 65535
    std::optional<quint16> port; // none asked
};
PortQuery ParsePortQuery(const QByteArray& query);
