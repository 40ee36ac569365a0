#include "HitCounterMenu.h"

#include "HitCounter.h"
#include "MenuBuilding.h"
#include "MenuGuard.h"

#include <QAction>
#include <QMenu>

namespace {
QMenu* addSubmenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* menu = NewMenu(parent, name, QString::fromLatin1(caption));
    parent->addMenu(menu);
    return menu;
}
} // namespace

HitCounterMenu::HitCounterMenu(QMenu* menu, HitCounter& counter, UserInteraction& interaction)
    : QObject(menu), counter_(counter), interaction_(interaction), menu_(menu) {
    addItem(menu_, "mHCEnabled", "Enabled", &HitCounter::toggleEnabled)->setCheckable(true);
    addItem(menu_, "mAccumulate", "Accumulate", &HitCounter::toggleAccumulate)->setCheckable(true);
    addItem(menu_, "mResetOnStartup", "Reset On Startup", &HitCounter::toggleResetOnStartup)
        ->setCheckable(true);
    QMenu* customize = addSubmenu(menu_, "mCustomize", "Customize");
    QMenu* text = addSubmenu(customize, "mHCText", "Text");
    QMenu* groups[3] = {};
    groups[int(HitCounter::Group::Font)] = addSubmenu(text, "mHCFont", "Font");
    groups[int(HitCounter::Group::Color)] = addSubmenu(text, "mHCColor", "Color");
    groups[int(HitCounter::Group::Position)] = addSubmenu(text, "mHCPosition", "Position");
    for (const HitCounter::Choice& choice : HitCounter::choices()) {
        QAction* item = groups[int(choice.group)]->addAction(QString::fromLatin1(choice.caption));
        item->setObjectName(QLatin1String(choice.objectName));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, choice] {
            RunMenuItem(interaction_, choice.objectName,
                        [this, choice] { counter_.choose(choice.group, choice.value); });
            showState();
        });
    }
    addItem(text, "mHCString", "String", &HitCounter::enterString);
    addItem(menu_, "mHCEnterValue", "Enter Value", &HitCounter::enterValue);

    connect(&counter_, &HitCounter::changed, this, &HitCounterMenu::showState);
    showState();
}

QAction* HitCounterMenu::addItem(QMenu* menu, const char* name, const char* caption,
                                 void (HitCounter::*op)()) {
    QAction* item = AddMenuItem(menu, name, QString::fromLatin1(caption));
    HitCounter* counter = &counter_;
    connect(item, &QAction::triggered, this, [this, counter, name, op] {
        RunMenuItem(interaction_, name, [counter, op] { (counter->*op)(); });
        showState();
    });
    return item;
}

void HitCounterMenu::showState() {
    auto mark = [this](const char* name, bool on) {
        if (QAction* item = menu_->findChild<QAction*>(QLatin1String(name)))
            item->setChecked(on);
    };
    mark("mHCEnabled", counter_.enabled());
    mark("mAccumulate", counter_.accumulate());
    mark("mResetOnStartup", counter_.resetOnStartup());
    for (const HitCounter::Choice& choice : HitCounter::choices())
        mark(choice.objectName, counter_.checked(choice.group) == choice.value);
}
