#pragma once

#include "TransferControls.h"
#include "TransferWindowActions.h"

#include <QMainWindow>

#include <functional>

class FolderBrowser;
class PeerExchange;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class UserInteraction;

// "Upload/Download file(s)": the own disk on the left (drive, folder tree, files), the servers
// of the directory and the chosen server's files on the right, the transfer buttons and
// read-outs between them and the status pane below. The window only shows the controls; the
// directory client, the upload sender and TransferWindowActions do the work.
//
// Those run nested event loops, during which the user may close the window: a closed window is
// hidden at once and deleted only when no operation of it runs any more.
class frmUpload : public QMainWindow, public TransferControls {
    Q_OBJECT
public:
    frmUpload(PeerExchange& peers, UserInteraction& ui, const QString& startFolder,
              QWidget* parent = nullptr);

    TransferWindowActions& actions() { return actions_; }

    // The local folder whose files the file list shows; the folder tree follows it.
    void showLocalFolder(const QString& folder);

    // Operations of the window under way (each may wait in a nested event loop).
    int runningOperations() const { return running_; }

    // TransferControls
    void appendTransferLine(const QString& line) override;
    QStringList serverEntries() const override;
    QString chosenServer() const override;
    void appendServer(const QString& address) override;
    void removeServer(int index) override;
    void appendLanServer(const QString& address, const QString& name) override;
    void removeLanServer(const QString& address) override;
    QStringList remoteFiles() const override;
    QStringList selectedRemoteFiles() const override;
    void clearRemoteFiles() override;
    void appendRemoteFile(const QString& name) override;
    QString localFolder() const override;
    QStringList selectedLocalFiles() const override;
    void refreshLocalFiles() override;
    void setSelectedSizeText(const QString& text) override;
    void setCurrentFileText(const QString& text) override;
    void setProgressText(const QString& text) override;

signals:
    // The user closed the window; it goes once nothing of it runs any more.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildLocalSide();
    void buildRemoteSide();
    QLabel* addLabel(const char* name, const QString& text, const QRect& place,
                     bool heading = false);
    QPushButton* addButton(const char* name, const QString& text, const QRect& place);
    void fillLocalFiles();
    void serverChosen();
    // From the end of the first server list on, servers found or lost on the local network
    // join or leave the choice as it happens.
    void followLanServers();
    // Runs one operation of the window; a window closed meanwhile is deleted afterwards.
    void run(const std::function<void()>& operation);

    PeerExchange& peers_;
    TransferWindowActions actions_;
    QWidget* client_ = nullptr;
    FolderBrowser* browser_ = nullptr;
    QListWidget* localFiles_ = nullptr;
    QLabel* selectedSize_ = nullptr;
    QLabel* currentFile_ = nullptr;
    QLabel* progress_ = nullptr;
    QComboBox* servers_ = nullptr;
    QListWidget* remoteFiles_ = nullptr;
    QPlainTextEdit* pane_ = nullptr;
    int running_ = 0;
    bool closed_ = false;
    bool loaded_ = false;
};
