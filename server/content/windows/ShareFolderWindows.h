#pragma once

// The share folder's part of the main window: the Settings items "Hide/Unhide File Types"
// (mHideFileTypes) and "Set Share Folder" (mShareFolder), the buttons "Add" (Command3) and
// "Delete" (Command4) under the shared-file list (ListView1), and the list's tooltip naming the
// clicked file. Each window opens without blocking and exists at most once; choosing its item
// again brings it to the front. The main window calls this once, after building its menus:
//
//   InstallShareFolderWindows(this, engine);

class QWidget;
class ServerEngine;

void InstallShareFolderWindows(QWidget* mainWindow, ServerEngine& engine);
