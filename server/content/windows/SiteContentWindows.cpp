#include "SiteContentWindows.h"

#include "Catalogue.h"
#include "HitCounterMenu.h"
#include "MenuGuard.h"
#include "SetIPAddress.h"
#include "SiteContent.h"

#include <QAction>
#include <QListWidget>

void InstallSiteContentWindows(const SiteContentItems& items, UserInteraction& ui,
                               ShareLocation& share, AppSettings& settings, SiteContent& site) {
    QObject::connect(
        items.ipAddress, &QAction::triggered, items.ipAddress, [&ui, &share, &settings, &site] {
            RunMenuItem(ui, "mIPAddress", [&] { SetIPAddress(ui, share, settings, site); });
        });
    new HitCounterMenu(items.hitCounter, site.hitCounter(), ui);
    FillSharedFileList(items.sharedFiles, site);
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
