#include "PhoneWindow.h"

#include "MenuGuard.h"
#include "ServerEngine.h"
#include "ShowOnce.h"
#include "frmConnectPhone.h"

#include <QAction>

void InstallPhoneWindow(QAction* item, ServerEngine& engine, SiteContent& site,
                        const WindowOwner& owner) {
    const OnceWindow<frmConnectPhone> open;
    QObject::connect(item, &QAction::triggered, item, [owner, &engine, &site, open] {
        RunMenuItem(engine.interaction(), "mConnectPhone", [&] {
            open.show([&] { return owner.dress(new frmConnectPhone(engine, site, owner.parent)); });
        });
    });
}
