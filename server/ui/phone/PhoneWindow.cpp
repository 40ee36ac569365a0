#include "PhoneWindow.h"

#include "MenuGuard.h"
#include "MenuOrder.h"
#include "ServerEngine.h"
#include "ShowOnce.h"
#include "SkinPainter.h"
#include "frmConnectPhone.h"

#include <QAction>
#include <QMenu>

void InstallPhoneWindow(QWidget* mainWindow, ServerEngine& engine) {
    auto* info = mainWindow->findChild<QMenu*>(QStringLiteral("mInfo"));
    if (!info)
        return;
    auto* item = new QAction(QLatin1String(ConnectPhoneTexts::Title), info);
    item->setObjectName(QStringLiteral("mConnectPhone"));
    info->insertAction(firstPresent(info, {"mHelp", "mAbout"}), item);
    const OnceWindow<frmConnectPhone> open;
    QObject::connect(item, &QAction::triggered, info, [mainWindow, &engine, open] {
        RunMenuItem(engine.interaction(), "mConnectPhone", [&] {
            open.show(
                [&] { return WearSkins(new frmConnectPhone(engine, mainWindow), mainWindow); });
        });
    });
}
