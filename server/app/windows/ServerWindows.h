#pragma once

#include "SkinTextures.h"

#include <memory>

class ServerParts;
class frmMain;

// The server program's windows, made and wired in this one place: the skin textures, the main
// window, and each window's menu entries and controls in it, every part given only what it
// uses. The windows opened from the main window are its children and go with it.
class ServerWindows {
public:
    explicit ServerWindows(ServerParts& parts);
    ~ServerWindows();
    ServerWindows(const ServerWindows&) = delete;
    ServerWindows& operator=(const ServerWindows&) = delete;

    frmMain& main() { return *main_; }
    SkinTextures& textures() { return textures_; }

private:
    SkinTextures textures_;
    std::unique_ptr<frmMain> main_;
};
