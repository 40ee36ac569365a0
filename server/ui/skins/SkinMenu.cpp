/*
 * Builds the skins submenu from checkable actions: a click runs one of SkinSelection's choosers,
 * and the three check marks are redrawn from the selection's mode once at install and again on
 * every modeChanged. The chooser decides the mode, and the marks always follow that mode rather
 * than the click.
 */
#include "SkinMenu.h"

#include "MenuBuilding.h"

#include "SkinSelection.h"

#include <QAction>
#include <QMenu>

namespace {
// The lambda holds `skins` by reference, so the selection must outlive the menu; the menu as
// context drops the connection when the menu goes.
QAction* addToggle(QMenu* menu, const char* name, const QString& text,
                   void (SkinSelection::*choose)(), SkinSelection& skins) {
    QAction* action = AddMenuItem(menu, name, text);
    action->setCheckable(true);
    // The selection flips the mark itself; the check box only shows it.
    QObject::connect(action, &QAction::triggered, menu, [&skins, choose] { (skins.*choose)(); });
    return action;
}
} // namespace

void InstallSkinMenu(QMenu* skinsMenu, SkinSelection& skins) {
    QMenu* enable = NewMenu(skinsMenu, "mEnableSkins", QStringLiteral("Enable"));
    QAction* random =
        addToggle(enable, "mRandom", QStringLiteral("Random"), &SkinSelection::chooseRandom, skins);
    QAction* useCurrent = addToggle(enable, "mUseCurrent", QStringLiteral("Use Current"),
                                    &SkinSelection::chooseUseCurrent, skins);
    skinsMenu->addMenu(enable);
    QAction* disable = addToggle(skinsMenu, "mDisable", QStringLiteral("Disable"),
                                 &SkinSelection::chooseDisable, skins);

    // At most one mark is set; a mode other than these three clears all of them.
    const auto showMarks = [random, useCurrent, disable](SkinSelection::Mode mode) {
        random->setChecked(mode == SkinSelection::Mode::Random);
        useCurrent->setChecked(mode == SkinSelection::Mode::UseCurrent);
        disable->setChecked(mode == SkinSelection::Mode::Disabled);
    };
    // Marks start from the current mode, because the connection below only covers later changes.
    showMarks(skins.mode());
    QObject::connect(&skins, &SkinSelection::modeChanged, skinsMenu, showMarks);
}
