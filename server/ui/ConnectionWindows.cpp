#include "ConnectionWindows.h"

#include "ActiveConnections.h"
#include "MenuGuard.h"
#include "MenuOrder.h"
#include "ServerEngine.h"
#include "ShowOnce.h"
#include "SkinPainter.h"
#include "frmActiveConnections.h"
#include "frmBanIP.h"

#include <QAction>
#include <QMenu>

#include <functional>

namespace {
// A menu item that opens its window, or brings the open one forward. A window goes when it is
// closed, so the next choice builds it afresh.
template <typename Window>
void addWindowItem(QMenu* menu, QAction* before, const char* name, const QString& text,
                   ServerEngine& engine, std::function<Window*()> create) {
    auto* item = new QAction(text, menu);
    item->setObjectName(QLatin1String(name));
    menu->insertAction(before, item);
    const OnceWindow<Window> open;
    QObject::connect(item, &QAction::triggered, menu, [&engine, name, create, open] {
        RunMenuItem(engine.interaction(), name, [&] { open.show(create); });
    });
}
} // namespace

void InstallConnectionWindows(QWidget* mainWindow, ServerEngine& engine) {
    if (auto* open = mainWindow->findChild<QMenu*>(QStringLiteral("mOpen"))) {
        // Lives with the main window: when the table is next rebuilt carries over from one
        // opening of the window to the next.
        auto* connections = new ActiveConnections(engine, mainWindow);
        connections->setObjectName(QStringLiteral("activeConnections"));
        addWindowItem<frmActiveConnections>(
            open, firstPresent(open, {"mServerLog", "mDownloadLog"}), "mActiveConnections",
            QStringLiteral("Active Connections"), engine, [mainWindow, connections, &engine] {
                return WearSkins(new frmActiveConnections(*connections, engine, mainWindow),
                                 mainWindow);
            });
    }
    if (auto* settings = mainWindow->findChild<QMenu*>(QStringLiteral("mSettings"))) {
        addWindowItem<frmBanIP>(
            settings,
            firstPresent(settings, {"mHideFileTypes", "mIPAddress", "mShareFolder",
                                    "mHitCounterAction", "mPinAction", "mSkinsAction"}),
            "mBanIPAddresses", QStringLiteral("Ban IP Addresses"), engine, [mainWindow, &engine] {
                return WearSkins(new frmBanIP(engine, mainWindow), mainWindow);
            });
    }
}
