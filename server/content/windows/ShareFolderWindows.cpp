#include "ShareFolderWindows.h"

#include "MenuGuard.h"
#include "ServerEngine.h"
#include "ShareFolderManagement.h"
#include "ShowOnce.h"
#include "frmDirectory.h"
#include "frmHideFileTypes.h"
#include "frmSelectFile.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
void openShareFolderDialog(const WindowOwner& owner, ServerEngine& engine,
                           const OnceWindow<>& open) {
    open.show([&owner, &engine] {
        QWidget* parent = owner.parent;
        auto* dialog =
            owner.dress(new frmDirectory(engine.interaction(), engine.shareFolder(), parent));
        QObject::connect(dialog, &frmDirectory::closed, parent, [dialog, parent, &engine] {
            const std::optional<QString> folder = dialog->confirmedFolder();
            if (!folder)
                return; // Cancel or the close box: nothing changes
            // After the dialog has gone, not inside its close.
            QTimer::singleShot(0, parent, [&engine, folder = *folder] {
                RunMenuItem(engine.interaction(), "mShareFolder",
                            [&] { ChangeShareFolder(engine, folder); });
            });
        });
        return dialog;
    });
}

void connectListButtons(const SharedFileControls& files, ServerEngine& engine,
                        const WindowOwner& owner) {
    QListWidget* list = files.list;
    QObject::connect(files.add, &QPushButton::clicked, owner.parent,
                     [owner, &engine, addWindow = OnceWindow<>()] {
                         addWindow.show([&] {
                             return owner.dress(
                                 new frmSelectFile(engine, QDir::homePath(), owner.parent));
                         });
                     });
    QObject::connect(files.remove, &QPushButton::clicked, list, [list, &engine] {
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

void InstallShareFolderWindows(const ShareFolderItems& items, const SharedFileControls& files,
                               ServerEngine& engine, const WindowOwner& owner) {
    QObject::connect(items.hideFileTypes, &QAction::triggered, items.hideFileTypes,
                     [owner, &engine, hideWindow = OnceWindow<>()] {
                         RunMenuItem(engine.interaction(), "mHideFileTypes", [&] {
                             hideWindow.show([&] {
                                 return owner.dress(new frmHideFileTypes(engine, owner.parent));
                             });
                         });
                     });
    QObject::connect(items.shareFolder, &QAction::triggered, items.shareFolder,
                     [owner, &engine, shareWindow = OnceWindow<>()] {
                         RunMenuItem(engine.interaction(), "mShareFolder",
                                     [&] { openShareFolderDialog(owner, engine, shareWindow); });
                     });
    connectListButtons(files, engine, owner);
}
