#pragma once

// Info > "Connect a Phone": opens the window of QR codes without blocking; it exists at most
// once and choosing the item again brings it forward. The main window calls this once, after
// building its menus:
//
//   InstallPhoneWindow(this, engine);

class QWidget;
class ServerEngine;

void InstallPhoneWindow(QWidget* mainWindow, ServerEngine& engine);
