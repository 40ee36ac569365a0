#pragma once

// The site content's part of the main window: "Set IP Address" and the "Hit Counter" submenu
// in the Settings menu (mSettings), and the shared-file list (ListView1) kept filled with the
// catalogue's names. The main window calls this once, after building its menus:
//
//   InstallSiteContentWindows(this, engine);

class QListWidget;
class QWidget;
class ServerEngine;
class SiteContent;

void InstallSiteContentWindows(QWidget* mainWindow, ServerEngine& engine);

// Keeps the list showing the offered files, in catalogue order.
void FillSharedFileList(QListWidget* list, SiteContent& site);
