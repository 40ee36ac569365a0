#pragma once

// "Add file to File List": a drive list, a folder tree and the folder's files. "Ok" adds the
// selected file to the share folder (AddFileToShare) and closes once it is added; "Cancel" and
// the close box just close. A refusal ("Please select a file.") leaves everything as it was.

#include <QWidget>

class FolderBrowser;
class QListWidget;
class ShareLocation;
class SiteContent;
class UserInteraction;

class frmSelectFile : public QWidget {
    Q_OBJECT
public:
    frmSelectFile(UserInteraction& ui, const ShareLocation& share, SiteContent& site,
                  const QString& startFolder, QWidget* parent = nullptr);

    QString currentFolder() const;
    // Shows the folder in the tree and its files in the file list.
    void setCurrentFolder(const QString& folder);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void listFiles();
    void okClicked();

    UserInteraction& ui_;
    const ShareLocation& share_;
    SiteContent& site_;
    FolderBrowser* browser_ = nullptr;
    QListWidget* files_ = nullptr;
};
