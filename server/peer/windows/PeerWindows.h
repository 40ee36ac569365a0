#pragma once

// The peer exchange's part of the main window: in the Tools menu "Add Me To Server List",
// "Delete Me From Server List", "Refresh Server Directory" and "Upload/Download", which opens
// the Upload/Download window (at most one; choosing it again brings that one forward), and
// Settings > "Directory Server...". The program calls this once with the main window's items:
//
//   InstallPeerWindows({addMe, deleteMe, refresh, upload, directoryServer}, peers, ui, owner);

#include "WindowOwner.h"

class PeerExchange;
class QAction;
class UserInteraction;

struct PeerMenuItems {
    QAction* addMeToServerList;
    QAction* deleteMeFromServerList;
    QAction* refresh;
    QAction* upload;
    QAction* directoryServer;
};

void InstallPeerWindows(const PeerMenuItems& items, PeerExchange& peers, UserInteraction& ui,
                        const WindowOwner& owner);
