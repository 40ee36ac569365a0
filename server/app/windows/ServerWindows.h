#pragma once

#include "MainWindowRestore.h"
#include "SkinSelection.h"
#include "SkinTextures.h"

#include <memory>

class ServerParts;
class frmMain;

// The server program's windows, made and wired in this one place: the skin textures, the main
// window, and each window's menu entries and controls in it, every part given only what it
// uses. The windows opened from the main window are its children and go with it. The load
// sequence restores them through MainWindowRestore.
class ServerWindows : public MainWindowRestore {
public:
    explicit ServerWindows(ServerParts& parts);
    ~ServerWindows() override;
    ServerWindows(const ServerWindows&) = delete;
    ServerWindows& operator=(const ServerWindows&) = delete;

    frmMain& main() { return *main_; }
    SkinTextures& textures() { return textures_; }
    // The background texture of the windows: the skin menu's marks and CurrentSkinIndex.
    SkinSelection& skins() { return skins_; }

    void switchOnFileList() override;
    void switchOnToolbar() override;
    void restoreSkins() override;
    void addTrayIcon() override;

private:
    SkinSelection skins_;
    SkinTextures textures_;
    std::unique_ptr<frmMain> main_;
};
