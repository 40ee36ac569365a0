#pragma once

#include "content/windows/BackgroundHook.h"

#include <QWidget>

#include <optional>

class QFileSystemModel;
class QLineEdit;
class QTreeView;
class UserInteraction;

// "Select the Share folder": a folder tree with a path field above it, "Ok" and "Cancel".
// It reports when it has closed and which folder, if any, the user confirmed.
class frmDirectory : public QWidget {
    Q_OBJECT
public:
    frmDirectory(UserInteraction& interaction, const QString& startFolder,
                 QWidget* parent = nullptr);

    // The folder the path field names (kept in step with the tree).
    QString currentFolder() const;
    void setCurrentFolder(const QString& folder);
    std::optional<QString> confirmedFolder() const { return confirmed_; }
    void setBackgroundPainter(BackgroundPainter painter);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void okClicked();
    void cancelClicked();
    // Selects the folder in the tree and keeps it in view while the tree is still being read.
    void selectInTree(const QString& folder);
    void reveal();
    void stopRevealing();

    UserInteraction& interaction_;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLineEdit* path_ = nullptr;
    std::optional<QString> confirmed_;
    QString pending_; // the folder kept in view until the user moves around in the tree
    bool revealing_ = false;
    BackgroundPainter backgroundPainter_;
};
