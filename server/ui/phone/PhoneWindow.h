#pragma once

// Info > "Connect a Phone" (mConnectPhone): opens the window of QR codes without blocking; it
// exists at most once and choosing the item again brings it forward. The program calls this
// once with the main window's item:
//
//   InstallPhoneWindow(connectPhoneItem, engine, owner);

#include "WindowOwner.h"

class QAction;
class ServerEngine;

void InstallPhoneWindow(QAction* item, ServerEngine& engine, const WindowOwner& owner);
