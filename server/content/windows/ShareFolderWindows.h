#pragma once

// The share folder's part of the main window: the Settings items "Hide/Unhide File Types"
// (mHideFileTypes) and "Set Share Folder" (mShareFolder), what the buttons "Add" (Command3) and
// "Delete" (Command4) under the shared-file list (ListView1) do, and the list's tooltip naming
// the clicked file. Each window opens without blocking and exists at most once; choosing its
// item again brings it to the front. The program calls this once with the main window's items:
//
//   InstallShareFolderWindows({hideItem, shareItem}, {list, add, remove}, engine, owner);

#include "WindowOwner.h"

class QAction;
class QListWidget;
class QPushButton;
class ServerEngine;

struct ShareFolderItems {
    QAction* hideFileTypes;
    QAction* shareFolder;
};

struct SharedFileControls {
    QListWidget* list;
    QPushButton* add;
    QPushButton* remove;
};

void InstallShareFolderWindows(const ShareFolderItems& items, const SharedFileControls& files,
                               ServerEngine& engine, const WindowOwner& owner);
