#pragma once

// What the load sequence restores in the windows once the engine is ready: the panels the user
// pinned, the skins and, as its last step, the tray icon. Tests may leave it out.
class MainWindowRestore {
public:
    virtual ~MainWindowRestore() = default;
    // As if the user had chosen the toggle once.
    virtual void switchOnFileList() = 0;
    virtual void switchOnToolbar() = 0;
    // The skin menu's marks and the texture from the settings "Skins" and "CurrentSkin".
    virtual void restoreSkins() = 0;
    virtual void addTrayIcon() = 0;
};
