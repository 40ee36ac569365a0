#pragma once

#include "StoreLocation.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What the directory server is told on its command line.
struct DirectoryOptions {
    QHostAddress listenAddress{QHostAddress::AnyIPv4};
    quint16 listenPort = 8000;
    QString dataFolder;  // absolute
    StoreLocation store; // by default sqlite:DATA/servers.db
    int checkSeconds = 300;
    QString releaseFolder; // absolute; empty when no release is published
};

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};

// "HOST:PORT" (SplitHostPort) with HOST an IPv4 address or a bracketed IPv6 address:
// "0.0.0.0:8000", "127.0.0.1:8000", "[::1]:8000"; port 0 listens on any free port. "[::]"
// stands for every address of both families.
std::optional<ListenAddress> ParseListenAddress(const QString& text);
// The form ParseListenAddress reads.
QString ListenAddressText(const QHostAddress& address, quint16 port);

struct CommandLine {
    enum Kind { Run, Help, Version, Error };
    Kind kind = Run;
    DirectoryOptions options;
    QString text; // the help, the version or what is wrong
};

// Reads the arguments (the program name first). Relative folders are taken from the current one.
CommandLine ParseCommandLine(const QStringList& arguments);
