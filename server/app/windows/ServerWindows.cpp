#include "ServerWindows.h"

#include "AllowUploadingItem.h"
#include "AutoUpdateItem.h"
#include "ConnectionWindows.h"
#include "LogWindows.h"
#include "PeerWindows.h"
#include "PhoneWindow.h"
#include "SearchItem.h"
#include "ServerParts.h"
#include "ShareFolderWindows.h"
#include "SiteContentWindows.h"
#include "SkinMenu.h"
#include "SkinPainter.h"
#include "WindowOwner.h"
#include "frmMain.h"

ServerWindows::ServerWindows(ServerParts& parts)
    : skins_(parts.engine.settings()),
      textures_(parts.engine.folders().shipped(QStringLiteral("skins")), skins_),
      main_(std::make_unique<frmMain>(parts.engine)) {
    ServerEngine& engine = parts.engine;
    UserInteraction& ui = engine.interaction();
    frmMain* window = main_.get();
    const MainMenus& menus = window->menus();
    // The windows opened from the main window are its children and wear the program's skins.
    const WindowOwner owner{window, textures_};

    WireAutoUpdateItem(menus.autoUpdate, engine.settings(), ui);
    WireAllowUploadingItem(menus.allowUploading, engine.uploadPolicy());
    WireSearchItem(menus.search, ui, engine.folders().program(QStringLiteral("search")));
    InstallSiteContentWindows({menus.ipAddress, menus.hitCounter, window->sharedFiles().list}, ui,
                              engine.share(), engine.settings(), parts.content);
    InstallShareFolderWindows(
        {menus.hideFileTypes, menus.shareFolder}, window->sharedFiles(),
        {ui, engine.share(), engine.settings(), parts.content, engine.folders()}, owner);
    InstallPeerWindows({menus.addMeToServerList, menus.deleteMeFromServerList, menus.refresh,
                        menus.upload, menus.directoryServer},
                       parts.peers, ui, owner);
    InstallConnectionWindows({menus.activeConnections, menus.banIPAddresses}, parts.connections,
                             engine, owner);
    InstallLogWindows({menus.serverLog, menus.downloadLog}, engine.logs(), ui, owner);
    InstallPhoneWindow(menus.connectPhone, engine, parts.content, owner);
    InstallSkinMenu(menus.skins, skins_);
    WearSkins(window, textures_);
}

ServerWindows::~ServerWindows() = default;

void ServerWindows::switchOnFileList() {
    main_->switchOnFileList();
}

void ServerWindows::switchOnToolbar() {
    main_->switchOnToolbar();
}

void ServerWindows::restoreSkins() {
    skins_.restore();
}

void ServerWindows::addTrayIcon() {
    main_->addTrayIcon();
}
