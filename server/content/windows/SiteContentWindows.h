#pragma once

// The site content's part of the main window: "Set IP Address" (mIPAddress) and the "Hit
// Counter" submenu of the Settings menu, and the shared-file list (ListView1) kept filled with
// the catalogue's names. The program calls this once with the main window's items:
//
//   InstallSiteContentWindows({ipItem, hitCounterMenu, fileList}, ui, share, settings, site);

class QAction;
class QListWidget;
class AppSettings;
class QMenu;
class ShareLocation;
class SiteContent;
class UserInteraction;

struct SiteContentItems {
    QAction* ipAddress;
    QMenu* hitCounter;
    QListWidget* sharedFiles;
};

void InstallSiteContentWindows(const SiteContentItems& items, UserInteraction& ui,
                               ShareLocation& share, AppSettings& settings, SiteContent& site);

// Keeps the list showing the offered files, in catalogue order.
void FillSharedFileList(QListWidget* list, SiteContent& site);
