#pragma once

#include <QHash>
#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QTreeView;

// A drive list (drvList) above a folder tree (dirList), as every window that lets the user pick
// a folder shows them. The tree reads folders in the background; the folder set from outside is
// brought into view as its parents arrive, until the user moves around in the tree. Clicks and
// the keyboard alike make the tree's current folder the browser's folder. Each drive remembers
// the last folder shown on it.
class FolderBrowser : public QWidget {
    Q_OBJECT
public:
    enum class Drives {
        Readable, // every mounted volume that can be read
        Writable, // read-only images (packaged applications) left out
    };
    explicit FolderBrowser(Drives drives, QWidget* parent = nullptr);

    QString folder() const { return folder_; }
    // Shows the folder: its drive in the list, the folder chosen and in view in the tree.
    void showFolder(const QString& folder);
    // Room between the drive list and the tree.
    void setGap(int pixels);

    QComboBox* driveList() const { return drives_; }
    QTreeView* tree() const { return tree_; }

signals:
    // The folder changed, by the user or by showFolder.
    void folderChanged(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setFolder(const QString& folder, bool reveal);
    void reveal();
    void userMoved();

    QComboBox* drives_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QString folder_;
    QHash<QString, QString> driveFolders_;
    bool revealPending_ = false;
    bool revealing_ = false;
};
