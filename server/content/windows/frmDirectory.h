#pragma once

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

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void okClicked();
    void cancelClicked();
    void selectInTree(const QString& folder);

    UserInteraction& interaction_;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QLineEdit* path_ = nullptr;
    std::optional<QString> confirmed_;
};
