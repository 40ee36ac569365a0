#include "SiteContentWindows.h"

#include "Catalogue.h"
#include "HitCounterMenu.h"
#include "MenuGuard.h"
#include "ServerEngine.h"
#include "SetIPAddress.h"
#include "SiteContent.h"

#include <QAction>
#include <QListWidget>

void InstallSiteContentWindows(const SiteContentItems& items, ServerEngine& engine) {
    QObject::connect(items.ipAddress, &QAction::triggered, items.ipAddress, [&engine] {
        RunMenuItem(engine.interaction(), "mIPAddress", [&] { SetIPAddress(engine); });
    });
    new HitCounterMenu(items.hitCounter, engine.content().hitCounter(), engine.interaction());
    FillSharedFileList(items.sharedFiles, engine.content());
}

void FillSharedFileList(QListWidget* list, SiteContent& site) {
    // One line of text each: laid out without asking every item of a large share its size.
    list->setUniformItemSizes(true);
    auto show = [list](const QStringList& names) {
        list->clear();
        list->addItems(names);
    };
    show(site.offeredFiles());
    QObject::connect(&site, &SiteContent::sharedFilesChanged, list, show);
}
