#pragma once

// The main window's items for watching and refusing connections: File > Open > "Active
// Connections" and Settings > "Ban IP Addresses". Each opens its window without blocking; a
// window exists at most once and choosing its item again brings it forward. The main window
// calls this once, after building its menus:
//
//   InstallConnectionWindows(this, engine);

class QWidget;
class ServerEngine;

void InstallConnectionWindows(QWidget* mainWindow, ServerEngine& engine);
