#pragma once

// The share folder's part of the main window: the Settings items "Hide/Unhide File Types"
// (mHideFileTypes) and "Set Share Folder" (mShareFolder), what the buttons "Add" (Command3) and
// "Delete" (Command4) under the shared-file list (ListView1) do, and the list's tooltip naming
// the clicked file. Each window opens without blocking and exists at most once; choosing its
// item again brings it to the front. The main window calls this once, after building its menus
// and the list with its buttons:
//
//   InstallShareFolderWindows(this, engine, {fileList, addButton, deleteButton});

class QListWidget;
class QPushButton;
class QWidget;
class ServerEngine;

struct SharedFileControls {
    QListWidget* list;
    QPushButton* add;
    QPushButton* remove;
};

void InstallShareFolderWindows(QWidget* mainWindow, ServerEngine& engine,
                               const SharedFileControls& files);
