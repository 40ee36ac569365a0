#pragma once

#include <QString>

// Host (optionally host:port) of the server directory that lists the servers, fixed when the
// programs are built.
QString DirectoryServerAddress();

namespace DirectoryTexts {
// The address typed for Settings > Directory Server… is no plain host or IP with an optional
// port.
inline constexpr char NotValid[] = "The directory server address is not valid and can not be used.";
// The address in the settings is not: no directory server is asked.
inline constexpr char Refused[] =
    "The directory server address in the settings is not valid and is not used: ";
// There is none to add this server to or drop it from.
inline constexpr char NoDirectory[] =
    "No directory server is set (Settings > Directory Server...): servers on the local network "
    "find each other by themselves.";
} // namespace DirectoryTexts

// The directory server the programs ask, from the setting "DirectoryServer" of [Startup]:
// missing, the built-in address; empty, none at all (servers are found on the local network
// only); an address the peer address check refuses is not used either (no request goes to a
// host nobody meant) and is given back in refused, so that the program can say so.
struct DirectoryServerChoice {
    QString address; // empty: no directory server
    QString refused; // the stored text that was not used, else empty
};
DirectoryServerChoice ConfiguredDirectoryServer();

// What the setting may hold: empty or a plain host or IP address with an optional ":port".
bool IsDirectoryServerAddress(const QString& address);
// Writes the setting (the moment the user changes it).
void StoreDirectoryServer(const QString& address);
