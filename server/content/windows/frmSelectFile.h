#pragma once

// "Add file to File List": a drive list, a folder tree and the folder's files. "Ok" adds the
// selected file to the share folder (AddFileToShare) and closes once it is added; "Cancel" and
// the close box just close.

#include "content/windows/BackgroundHook.h"

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QListWidget;
class QTreeView;
class ServerEngine;

class frmSelectFile : public QWidget {
    Q_OBJECT
public:
    frmSelectFile(ServerEngine& engine, const QString& startFolder, QWidget* parent = nullptr);

    QString currentFolder() const { return folder_; }
    // Shows the folder in the tree and its files in the file list.
    void setCurrentFolder(const QString& folder);
    void setBackgroundPainter(BackgroundPainter painter);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showDrive(const QString& root);
    void listFiles();
    void reveal();
    void stopRevealing();
    void okClicked();

    ServerEngine& engine_;
    QString folder_;
    QString pending_; // the folder kept in view until the user moves around in the tree
    bool revealing_ = false;
    QComboBox* drives_ = nullptr;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QListWidget* files_ = nullptr;
    BackgroundPainter backgroundPainter_;
};
