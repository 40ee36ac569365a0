#pragma once

#include <QString>

#include <optional>

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT", split once for every address the programs
// take: a peer to connect to and an address to listen on. A bracketed host is an IPv6 address
// without a zone; an unbracketed one holds no ':' and is left for the caller to judge (a host
// name, an IPv4 address). A port is 1 to 5 digits up to 65535. Port 0 asks a listener for any
// free port and is never a place to connect to, so only PortUse::Listen takes it.
//
//   SplitHostPort("[::1]:8081", PortUse::Connect) -> {"::1", true, 8081}
//   SplitHostPort("host.lan", PortUse::Connect)   -> {"host.lan", false, nothing}
//   SplitHostPort("host:0", PortUse::Connect)     -> nothing
//   SplitHostPort("127.0.0.1:0", PortUse::Listen) -> {"127.0.0.1", false, 0}
enum class PortUse { Connect, Listen };

struct HostPort {
    QString host; // without brackets
    bool bracketed = false;
    std::optional<quint16> port; // nothing when the text names none
};

std::optional<HostPort> SplitHostPort(const QString& text, PortUse use);
