#include "SkinMenu.h"

#include "MenuBuilding.h"

#include "ServerEngine.h"
#include "SkinSelection.h"
#include "SkinTextures.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace {
QAction* addToggle(QMenu* menu, const char* name, const QString& text,
                   void (SkinSelection::*choose)(), SkinSelection& skins) {
    QAction* action = AddMenuItem(menu, name, text);
    action->setCheckable(true);
    // The selection flips the mark itself; the check box only shows it.
    QObject::connect(action, &QAction::triggered, menu, [&skins, choose] { (skins.*choose)(); });
    return action;
}
} // namespace

void InstallSkinMenu(QMainWindow* mainWindow, ServerEngine& engine) {
    SkinSelection& skins = engine.skins();
    new SkinTextures(engine.folders().shipped(QStringLiteral("skins")), skins, mainWindow);

    auto* settings = mainWindow->findChild<QMenu*>(QStringLiteral("mSettings"));
    if (!settings)
        return;
    QMenu* menu = NewMenu(settings, "mSkins", QStringLiteral("Skins"));
    QMenu* enable = NewMenu(menu, "mEnableSkins", QStringLiteral("Enable"));
    QAction* random =
        addToggle(enable, "mRandom", QStringLiteral("Random"), &SkinSelection::chooseRandom, skins);
    QAction* useCurrent = addToggle(enable, "mUseCurrent", QStringLiteral("Use Current"),
                                    &SkinSelection::chooseUseCurrent, skins);
    menu->addMenu(enable);
    QAction* disable = addToggle(menu, "mDisable", QStringLiteral("Disable"),
                                 &SkinSelection::chooseDisable, skins);
    settings->addMenu(menu);

    const auto showMarks = [random, useCurrent, disable](SkinSelection::Mode mode) {
        random->setChecked(mode == SkinSelection::Mode::Random);
        useCurrent->setChecked(mode == SkinSelection::Mode::UseCurrent);
        disable->setChecked(mode == SkinSelection::Mode::Disabled);
    };
    showMarks(skins.mode());
    QObject::connect(&skins, &SkinSelection::modeChanged, menu, showMarks);
}
