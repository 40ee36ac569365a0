#include "ShareFolderWindows.h"

#include "MenuGuard.h"
#include "MenuOrder.h"
#include "ServerEngine.h"
#include "ShareFolderManagement.h"
#include "ShowOnce.h"
#include "SkinPainter.h"
#include "frmDirectory.h"
#include "frmHideFileTypes.h"
#include "frmSelectFile.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {
QAction* insertItem(QMenu* menu, const char* name, const QString& text,
                    std::initializer_list<const char*> after) {
    auto* action = new QAction(text, menu);
    action->setObjectName(QLatin1String(name));
    menu->insertAction(firstPresent(menu, after), action);
    return action;
}

void openShareFolderDialog(QWidget* mainWindow, ServerEngine& engine, const OnceWindow<>& open) {
    open.show([mainWindow, &engine] {
        auto* dialog = WearSkins(
            new frmDirectory(engine.interaction(), engine.shareFolder(), mainWindow), mainWindow);
        QObject::connect(dialog, &frmDirectory::closed, mainWindow, [dialog, mainWindow, &engine] {
            const std::optional<QString> folder = dialog->confirmedFolder();
            if (!folder)
                return; // Cancel or the close box: nothing changes
            // After the dialog has gone, not inside its close.
            QTimer::singleShot(0, mainWindow, [&engine, folder = *folder] {
                RunMenuItem(engine.interaction(), "mShareFolder",
                            [&] { ChangeShareFolder(engine, folder); });
            });
        });
        return dialog;
    });
}

void connectListButtons(const SharedFileControls& files, QWidget* mainWindow,
                        ServerEngine& engine) {
    QListWidget* list = files.list;
    QPushButton* add = files.add;
    QPushButton* remove = files.remove;

    QObject::connect(
        add, &QPushButton::clicked, mainWindow, [mainWindow, &engine, addWindow = OnceWindow<>()] {
            addWindow.show([&] {
                return WearSkins(new frmSelectFile(engine, QDir::homePath(), mainWindow),
                                 mainWindow);
            });
        });
    QObject::connect(remove, &QPushButton::clicked, list, [list, &engine] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        const QString name = selected.isEmpty() ? QString() : selected.first()->text();
        if (const std::optional<QString> tip = DeleteSharedFile(engine, name))
            list->setToolTip(*tip);
    });
    QObject::connect(list, &QListWidget::itemClicked, list, [list](QListWidgetItem* item) {
        if (const std::optional<QString> tip = ClickedFileTip(item ? item->text() : QString()))
            list->setToolTip(*tip);
    });
}
} // namespace

void InstallShareFolderWindows(QWidget* mainWindow, ServerEngine& engine,
                               const SharedFileControls& files) {
    if (auto* settings = mainWindow->findChild<QMenu*>(QStringLiteral("mSettings"))) {
        QAction* hide = insertItem(
            settings, "mHideFileTypes", QStringLiteral("Hide/Unhide File Types"),
            {"mIPAddress", "mShareFolder", "mHitCounterAction", "mPinAction", "mSkinsAction"});
        QObject::connect(hide, &QAction::triggered, settings,
                         [mainWindow, &engine, hideWindow = OnceWindow<>()] {
                             RunMenuItem(engine.interaction(), "mHideFileTypes", [&] {
                                 hideWindow.show([&] {
                                     return WearSkins(new frmHideFileTypes(engine, mainWindow),
                                                      mainWindow);
                                 });
                             });
                         });

        QAction* share = insertItem(settings, "mShareFolder", QStringLiteral("Set Share Folder"),
                                    {"mHitCounterAction", "mPinAction", "mSkinsAction"});
        QObject::connect(share, &QAction::triggered, settings,
                         [mainWindow, &engine, shareWindow = OnceWindow<>()] {
                             RunMenuItem(engine.interaction(), "mShareFolder", [&] {
                                 openShareFolderDialog(mainWindow, engine, shareWindow);
                             });
                         });
    }
    connectListButtons(files, mainWindow, engine);
}
