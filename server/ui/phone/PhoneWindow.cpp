#include "PhoneWindow.h"

#include "content/windows/MenuGuard.h"
#include "core/ServerEngine.h"
#include "frmConnectPhone.h"
#include "ui/MenuOrder.h"
#include "ui/skins/SkinPainter.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <memory>

void InstallPhoneWindow(QWidget* mainWindow, ServerEngine& engine) {
    auto* info = mainWindow->findChild<QMenu*>(QStringLiteral("mInfo"));
    if (!info)
        return;
    auto* item = new QAction(QLatin1String(ConnectPhoneTexts::Title), info);
    item->setObjectName(QStringLiteral("mConnectPhone"));
    info->insertAction(firstPresent(info, {"mHelp", "mAbout"}), item);
    auto open = std::make_shared<QPointer<frmConnectPhone>>();
    QObject::connect(item, &QAction::triggered, info, [mainWindow, &engine, open] {
        RunMenuItem(engine.interaction(), "mConnectPhone", [&] {
            if (!*open) {
                auto* window = WearSkins(new frmConnectPhone(engine, mainWindow), mainWindow);
                window->setAttribute(Qt::WA_DeleteOnClose);
                *open = window;
            }
            frmConnectPhone* window = open->data();
            window->show();
            window->raise();
            window->activateWindow();
        });
    });
}
