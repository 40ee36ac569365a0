#include "PeerWindows.h"

#include "MenuGuard.h"
#include "MenuOrder.h"
#include "PeerExchange.h"
#include "ServerEngine.h"
#include "ShowOnce.h"
#include "SkinPainter.h"
#include "frmUpload.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {
QAction* addItem(QMenu* tools, QAction* before, const char* name, const QString& text) {
    auto* action = new QAction(text, tools);
    action->setObjectName(QLatin1String(name));
    tools->insertAction(before, action);
    return action;
}

// Opens the Upload/Download window, or brings the open one forward. A closed window that is
// still finishing an operation (it goes once done) no longer counts as open.
using UploadWindow = OnceWindow<frmUpload>;

void openUploadWindow(QWidget* mainWindow, PeerExchange& peers, ServerEngine& engine,
                      const UploadWindow& open) {
    open.show([&] {
        auto* window = WearSkins(
            new frmUpload(peers, engine.interaction(), QDir::homePath(), mainWindow), mainWindow);
        QObject::connect(window, &frmUpload::closed, mainWindow,
                         [open, window] { open.forget(window); });
        return window;
    });
}
} // namespace

void InstallPeerWindows(QWidget* mainWindow, ServerEngine& engine) {
    auto* tools = mainWindow->findChild<QMenu*>(QStringLiteral("mTools"));
    if (!tools)
        return;
    auto* peers = new PeerExchange(engine, mainWindow);
    peers->setObjectName(QStringLiteral("peerExchange"));
    UserInteraction& ui = engine.interaction();
    QAction* before = firstPresent(tools, {"mSearch"});

    const auto addCall = [&](const char* name, const QString& text, void (DirectoryClient::*op)()) {
        QAction* item = addItem(tools, before, name, text);
        QObject::connect(item, &QAction::triggered, tools, [&ui, peers, name, op] {
            RunMenuItem(ui, name, [&] { (peers->directory().*op)(); });
        });
    };
    addCall("mAddMeToServerList", QStringLiteral("Add Me To Server List"),
            &DirectoryClient::AddMeToServerList);
    addCall("mDeleteMeFromServerList", QStringLiteral("Delete Me From Server List"),
            &DirectoryClient::DeleteMeFromServerList);
    addCall("mRefresh", QStringLiteral("Refresh Server Directory"),
            &DirectoryClient::RefreshServerDirectory);

    // Settings > Directory Server…, after the options of the Settings menu.
    if (auto* settings = mainWindow->findChild<QMenu*>(QStringLiteral("mSettings"))) {
        QAction* choose = addItem(settings, firstPresent(settings, {"mPinAction"}),
                                  "mDirectoryServer", QStringLiteral("Directory Server..."));
        QObject::connect(choose, &QAction::triggered, settings, [&ui, peers] {
            RunMenuItem(ui, "mDirectoryServer",
                        [&] { peers->directory().ChooseDirectoryServer(); });
        });
    }

    QAction* upload = addItem(tools, before, "mUpload", QStringLiteral("Upload/Download"));
    const UploadWindow open(UploadWindow::OnClose::Keep);
    QObject::connect(upload, &QAction::triggered, tools, [mainWindow, peers, &engine, open] {
        RunMenuItem(engine.interaction(), "mUpload",
                    [&] { openUploadWindow(mainWindow, *peers, engine, open); });
    });
}
