#pragma once

// The log viewers' part of the main window: "Server Log" (mServerLog) and "Download Log"
// (mDownloadLog) in File > Open. Each opens its window, or brings the open one forward. The
// program calls this once with the main window's items:
//
//   InstallLogWindows({serverLogItem, downloadLogItem}, engine.logs(), ui, owner);

#include "WindowOwner.h"

class QAction;
class ServerLogs;
class UserInteraction;

struct LogMenuItems {
    QAction* serverLog;
    QAction* downloadLog;
};

void InstallLogWindows(const LogMenuItems& items, ServerLogs& logs, UserInteraction& ui,
                       const WindowOwner& owner);
