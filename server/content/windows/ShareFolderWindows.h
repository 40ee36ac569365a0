#pragma once

// The share folder's part of the main window: the Settings items "Hide/Unhide File Types"
// (mHideFileTypes) and "Set Share Folder" (mShareFolder), what the buttons "Add" (Command3) and
// "Delete" (Command4) under the shared-file list (ListView1) do, and the list's tooltip naming
// the clicked file. Each window opens without blocking and exists at most once; choosing its
// item again brings it to the front. The program calls this once with the main window's items:
//
//   InstallShareFolderWindows({hideItem, shareItem}, {list, add, remove}, parts, owner);

#include "WindowOwner.h"

class QAction;
class QListWidget;
class AppSettings;
class ProgramFolders;
class QPushButton;
class ShareLocation;
class SiteContent;
class UserInteraction;

struct ShareFolderItems {
    QAction* hideFileTypes;
    QAction* shareFolder;
};

// What the windows work with: the boxes, where the share is and its setting "dir", the content
// rebuilt after each change, and filetypes.dat among the program's files.
struct ShareFolderParts {
    UserInteraction& ui;
    ShareLocation& share;
    AppSettings& settings;
    SiteContent& site;
    const ProgramFolders& folders;
};

struct SharedFileControls {
    QListWidget* list;
    QPushButton* add;
    QPushButton* remove;
};

void InstallShareFolderWindows(const ShareFolderItems& items, const SharedFileControls& files,
                               const ShareFolderParts& parts, const WindowOwner& owner);
