#include "PeerWindows.h"

#include "MenuGuard.h"
#include "PeerExchange.h"
#include "ShowOnce.h"
#include "frmUpload.h"

#include <QAction>
#include <QDir>

namespace {
// Opens the Upload/Download window, or brings the open one forward. A closed window that is
// still finishing an operation (it goes once done) no longer counts as open.
using UploadWindow = OnceWindow<frmUpload>;

void openUploadWindow(const WindowOwner& owner, PeerExchange& peers, UserInteraction& ui,
                      const UploadWindow& open) {
    open.show([&] {
        auto* window = owner.dress(new frmUpload(peers, ui, QDir::homePath(), owner.parent));
        QObject::connect(window, &frmUpload::closed, owner.parent,
                         [open, window] { open.forget(window); });
        return window;
    });
}

void connectCall(QAction* item, const char* name, UserInteraction& ui, PeerExchange& peers,
                 void (DirectoryClient::*op)()) {
    QObject::connect(item, &QAction::triggered, item, [&ui, &peers, name, op] {
        RunMenuItem(ui, name, [&] { (peers.directory().*op)(); });
    });
}
} // namespace

void InstallPeerWindows(const PeerMenuItems& items, PeerExchange& peers, UserInteraction& ui,
                        const WindowOwner& owner) {
    connectCall(items.addMeToServerList, "mAddMeToServerList", ui, peers,
                &DirectoryClient::AddMeToServerList);
    connectCall(items.deleteMeFromServerList, "mDeleteMeFromServerList", ui, peers,
                &DirectoryClient::DeleteMeFromServerList);
    connectCall(items.refresh, "mRefresh", ui, peers, &DirectoryClient::RefreshServerDirectory);
    connectCall(items.directoryServer, "mDirectoryServer", ui, peers,
                &DirectoryClient::ChooseDirectoryServer);

    const UploadWindow open(UploadWindow::OnClose::Keep);
    QObject::connect(items.upload, &QAction::triggered, items.upload, [owner, &peers, &ui, open] {
        RunMenuItem(ui, "mUpload", [&] { openUploadWindow(owner, peers, ui, open); });
    });
}
