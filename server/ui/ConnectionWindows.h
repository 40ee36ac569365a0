#pragma once

// The main window's items for watching and refusing connections: File > Open > "Active
// Connections" and Settings > "Ban IP Addresses". Each opens its window without blocking; a
// window exists at most once and choosing its item again brings it forward. The program calls
// this once with the main window's items:
//
//   InstallConnectionWindows({activeConnectionsItem, banItem}, connections, engine, owner);

#include "WindowOwner.h"

class ActiveConnections;
class QAction;
class ServerEngine;

struct ConnectionMenuItems {
    QAction* activeConnections;
    QAction* banIPAddresses;
};

void InstallConnectionWindows(const ConnectionMenuItems& items, ActiveConnections& connections,
                              ServerEngine& engine, const WindowOwner& owner);
