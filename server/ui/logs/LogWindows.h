#pragma once

// The log viewers' part of the main window: "Server Log" (mServerLog) and "Download Log"
// (mDownloadLog) in File > Open (mOpen). Each opens its window, or brings the open one forward.
// The main window calls this once, after building its menus:
//
//   InstallLogWindows(this, engine);

class QWidget;
class ServerEngine;

void InstallLogWindows(QWidget* mainWindow, ServerEngine& engine);
