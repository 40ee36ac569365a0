#pragma once

// The peer exchange's part of the main window: the one PeerExchange (a child of the main
// window) and, in the Tools menu (mTools), "Add Me To Server List", "Delete Me From Server
// List", "Refresh Server Directory" and "Upload/Download", which opens the Upload/Download
// window (at most one; choosing it again brings that one forward). The main window calls this
// once, after building its menus:
//
//   InstallPeerWindows(this, engine);

class QWidget;
class ServerEngine;

void InstallPeerWindows(QWidget* mainWindow, ServerEngine& engine);
