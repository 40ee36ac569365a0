#include "SiteContentWindows.h"

#include "HitCounterMenu.h"
#include "MenuGuard.h"
#include "MenuOrder.h"
#include "ServerEngine.h"
#include "SetIPAddress.h"
#include "SiteContent.h"
#include "clsWebFiles.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

void InstallSiteContentWindows(QWidget* mainWindow, ServerEngine& engine) {
    if (auto* settings = mainWindow->findChild<QMenu*>(QStringLiteral("mSettings"))) {
        auto* setIP = new QAction(QStringLiteral("Set IP Address"), settings);
        setIP->setObjectName(QStringLiteral("mIPAddress"));
        settings->insertAction(firstPresent(settings, {"mShareFolder", "mHitCounterAction",
                                                       "mPinAction", "mSkinsAction"}),
                               setIP);
        QObject::connect(setIP, &QAction::triggered, settings, [&engine] {
            RunMenuItem(engine.interaction(), "mIPAddress", [&] { SetIPAddress(engine); });
        });
        new HitCounterMenu(settings, engine,
                           firstPresent(settings, {"mPinAction", "mSkinsAction"}));
    }
    if (auto* list = mainWindow->findChild<QListWidget*>(QStringLiteral("ListView1")))
        FillSharedFileList(list, engine.content());
}

void FillSharedFileList(QListWidget* list, SiteContent& site) {
    auto show = [list](const QStringList& names) {
        list->clear();
        list->addItems(names);
    };
    show(site.mcWebFiles()->Files());
    QObject::connect(&site, &SiteContent::sharedFilesChanged, list, show);
}
