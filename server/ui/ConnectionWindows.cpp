#include "ConnectionWindows.h"

#include "ActiveConnections.h"
#include "MenuGuard.h"
#include "ServerEngine.h"
#include "ShowOnce.h"
#include "frmActiveConnections.h"
#include "frmBanIP.h"

#include <QAction>

#include <functional>

namespace {
// A menu item that opens its window, or brings the open one forward. A window goes when it is
// closed, so the next choice builds it afresh.
template <typename Window>
void connectWindowItem(QAction* item, const char* name, UserInteraction& ui,
                       std::function<Window*()> create) {
    const OnceWindow<Window> open;
    QObject::connect(item, &QAction::triggered, item, [&ui, name, create, open] {
        RunMenuItem(ui, name, [&] { open.show(create); });
    });
}
} // namespace

void InstallConnectionWindows(const ConnectionMenuItems& items, ActiveConnections& connections,
                              ServerEngine& engine, const WindowOwner& owner) {
    // The table lives with the program: when it is next rebuilt carries over from one opening
    // of the window to the next.
    connectWindowItem<frmActiveConnections>(
        items.activeConnections, "mActiveConnections", engine.interaction(), [owner, &connections] {
            return owner.dress(new frmActiveConnections(connections, owner.parent));
        });
    connectWindowItem<frmBanIP>(
        items.banIPAddresses, "mBanIPAddresses", engine.interaction(),
        [owner, &engine] { return owner.dress(new frmBanIP(engine, owner.parent)); });
}
