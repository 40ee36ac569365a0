#pragma once

#include <QWidget>

#include <optional>

class FolderBrowser;
class UserInteraction;

// "Select the Share folder": a drive list and a folder tree, "Ok" and "Cancel". It reports when
// it has closed and which folder, if any, the user confirmed.
class frmDirectory : public QWidget {
    Q_OBJECT
public:
    frmDirectory(UserInteraction& interaction, const QString& startFolder,
                 QWidget* parent = nullptr);

    // The tree's current folder.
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

    UserInteraction& interaction_;
    FolderBrowser* browser_ = nullptr;
    std::optional<QString> confirmed_;
};
