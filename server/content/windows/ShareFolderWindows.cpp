#include "ShareFolderWindows.h"

#include "MenuGuard.h"
#include "ShareFolderManagement.h"
#include "ShareLocation.h"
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
void openShareFolderDialog(const WindowOwner& owner, const ShareFolderParts& parts,
                           const OnceWindow<>& open) {
    open.show([&owner, parts] {
        QWidget* parent = owner.parent;
        auto* dialog = owner.dress(new frmDirectory(parts.ui, parts.share.shareFolder(), parent));
        QObject::connect(dialog, &frmDirectory::closed, parent, [dialog, parent, parts] {
            const std::optional<QString> folder = dialog->confirmedFolder();
            if (!folder)
                return; // Cancel or the close box: nothing changes
            // After the dialog has gone, not inside its close.
            QTimer::singleShot(0, parent, [parts, folder = *folder] {
                RunMenuItem(parts.ui, "mShareFolder", [&] {
                    ChangeShareFolder(parts.ui, parts.share, parts.settings, parts.site, folder);
                });
            });
        });
        return dialog;
    });
}

void connectListButtons(const SharedFileControls& files, const ShareFolderParts& parts,
                        const WindowOwner& owner) {
    QListWidget* list = files.list;
    QObject::connect(files.add, &QPushButton::clicked, owner.parent,
                     [owner, parts, addWindow = OnceWindow<>()] {
                         addWindow.show([&] {
                             return owner.dress(new frmSelectFile(parts.ui, parts.share, parts.site,
                                                                  QDir::homePath(), owner.parent));
                         });
                     });
    QObject::connect(files.remove, &QPushButton::clicked, list, [list, parts] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        const QString name = selected.isEmpty() ? QString() : selected.first()->text();
        if (const std::optional<QString> tip =
                DeleteSharedFile(parts.ui, parts.share, parts.site, name))
            list->setToolTip(*tip);
    });
    QObject::connect(list, &QListWidget::itemClicked, list, [list](QListWidgetItem* item) {
        if (const std::optional<QString> tip = ClickedFileTip(item ? item->text() : QString()))
            list->setToolTip(*tip);
    });
}
} // namespace

void InstallShareFolderWindows(const ShareFolderItems& items, const SharedFileControls& files,
                               const ShareFolderParts& parts, const WindowOwner& owner) {
    QObject::connect(items.hideFileTypes, &QAction::triggered, items.hideFileTypes,
                     [owner, parts, hideWindow = OnceWindow<>()] {
                         RunMenuItem(parts.ui, "mHideFileTypes", [&] {
                             hideWindow.show([&] {
                                 return owner.dress(new frmHideFileTypes(parts.ui, parts.share,
                                                                         parts.site, parts.folders,
                                                                         owner.parent));
                             });
                         });
                     });
    QObject::connect(items.shareFolder, &QAction::triggered, items.shareFolder,
                     [owner, parts, shareWindow = OnceWindow<>()] {
                         RunMenuItem(parts.ui, "mShareFolder",
                                     [&] { openShareFolderDialog(owner, parts, shareWindow); });
                     });
    connectListButtons(files, parts, owner);
}
