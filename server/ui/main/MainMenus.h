#pragma once

class QAction;
class QMenu;

// The main window's menu entries whose work other windows' parts give. The main window defines
// every menu, its entries and their order in one place; the program hands each installer the
// entries it fills, so no installer looks a menu up or places an item beside another's.
struct MainMenus {
    // File > Open
    QAction* activeConnections = nullptr;
    QAction* serverLog = nullptr;
    QAction* downloadLog = nullptr;
    // Settings
    QAction* autoUpdate = nullptr;
    QAction* allowUploading = nullptr;
    QAction* banIPAddresses = nullptr;
    QAction* hideFileTypes = nullptr;
    QAction* ipAddress = nullptr;
    QAction* shareFolder = nullptr;
    QMenu* hitCounter = nullptr;
    QAction* directoryServer = nullptr;
    QMenu* skins = nullptr;
    // Tools
    QAction* addMeToServerList = nullptr;
    QAction* deleteMeFromServerList = nullptr;
    QAction* refresh = nullptr;
    QAction* upload = nullptr;
    QAction* search = nullptr;
    // Info
    QAction* connectPhone = nullptr;
};
