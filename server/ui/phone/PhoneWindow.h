#pragma once

// Info > "Connect a Phone" (mConnectPhone): opens the window of QR codes without blocking; it
// exists at most once and choosing the item again brings it forward. The program calls this
// once with the main window's item:
//
//   InstallPhoneWindow(connectPhoneItem, engine, site, owner);

#include "WindowOwner.h"

class QAction;
class ServerEngine;
class SiteContent;

void InstallPhoneWindow(QAction* item, ServerEngine& engine, SiteContent& site,
                        const WindowOwner& owner);
