#pragma once

#include <QString>
#include <QStringList>

// The path of a file of the local folder; a root folder gets no second "/".
inline QString LocalFilePath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// What the directory client, the upload sender and the download batch read and fill in the
// Upload/Download window. The window implements it on its controls; tests implement it on plain
// lists, so the peer exchange runs without a widget.
class TransferControls {
public:
    virtual ~TransferControls() = default;

    // Status pane (TransferPane): the line followed by CR LF at the insertion point.
    virtual void appendTransferLine(const QString& line) = 0;

    // Server choice (Combo1): every entry in order, and the text of the selected one (empty
    // when none is selected).
    virtual QStringList serverEntries() const = 0;
    virtual QString chosenServer() const = 0;
    virtual void appendServer(const QString& address) = 0;
    virtual void removeServer(int index) = 0;
    // A server found on the local network: an entry whose text, as serverEntries() and
    // chosenServer() give it, is the address, shown marked as found there; name says which
    // server it is. Removing takes away only such an entry.
    virtual void appendLanServer(const QString& address, const QString& name) = 0;
    virtual void removeLanServer(const QString& address) = 0;

    // Remote file list (List1).
    virtual QStringList remoteFiles() const = 0;
    virtual QStringList selectedRemoteFiles() const = 0;
    virtual void clearRemoteFiles() = 0;
    virtual void appendRemoteFile(const QString& name) = 0;

    // Local side: the folder shown (dirList) and the selected files (filList), in list order.
    virtual QString localFolder() const = 0;
    virtual QStringList selectedLocalFiles() const = 0;
    virtual void refreshLocalFiles() = 0;

    // Read-outs: size of the selected local files (Label6), size of the file being uploaded
    // (Label8) and bytes of it handed to the socket (Label3).
    virtual void setSelectedSizeText(const QString& text) = 0;
    virtual void setCurrentFileText(const QString& text) = 0;
    virtual void setProgressText(const QString& text) = 0;
};
