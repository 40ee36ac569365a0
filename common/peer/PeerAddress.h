#pragma once

#include <QString>

#include <optional>

// Addresses of other servers come from pages of other machines (list.htm) or are typed by the
// user, and become file names (address + ".dat") and hosts to connect to. Only a plain host
// name, an IPv4 address or a bracketed IPv6 address, each with an optional ":port", is taken:
// letters, digits and . - : [ ] only, no "..". SplitHostPort splits it (port 0 is refused).
//
//   ParsePeerAddress("10.0.0.5")        -> {"10.0.0.5", 80}
//   ParsePeerAddress("host.lan:8080")   -> {"host.lan", 8080}
//   ParsePeerAddress("[::1]:8081")      -> {"::1", 8081}
//   ParsePeerAddress("../../etc/x")     -> nothing
struct PeerAddress {
    QString host; // without brackets
    quint16 port = 80;
};

std::optional<PeerAddress> ParsePeerAddress(const QString& text, quint16 defaultPort = 80);
inline bool IsPeerAddress(const QString& text) {
    return ParsePeerAddress(text).has_value();
}
