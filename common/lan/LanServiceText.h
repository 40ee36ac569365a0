#pragma once

#include <QByteArray>
#include <QString>

// The texts of a server's announcement on the local network and what is taken from another's.
namespace LanServiceText {
// The service type servers announce and browse for; _http._tcp is announced beside it.
inline constexpr char TavloType[] = "_tavlo._tcp";
inline constexpr char HttpType[] = "_http._tcp";

// "Tavlo WebServer on " + the host name, cut to the 63 bytes a service name may hold (never
// inside a character).
QString InstanceName(const QString& hostName);

// The address the programs connect to: an IPv4 address as it is, an IPv6 address bracketed,
// ":port" unless the port is 80. Empty for what no peer can be reached at from here (a
// link-local IPv6 address needs an interface the address text cannot carry) and for anything
// the address check refuses.
QString ServerAddress(const QString& hostAddress, quint16 port);

// A name from another machine as it is shown: control and format characters dropped, at most
// 63 characters.
QString ShownName(const QString& name);

// A TXT value as taken from another machine: at most 16 letters, digits, '.', '-' or '_';
// anything else gives an empty value.
QString BoundedValue(const QByteArray& value);
} // namespace LanServiceText
