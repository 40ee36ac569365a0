#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class TransferControls;
class UserInteraction;

// What the Upload/Download window does on its own, apart from the directory client and the
// upload sender: the download batch, the size read-out, the Delete key of the local file list
// and the server choice typed in through the Options menu. Plain code on the window's port, so
// it runs without a widget:
//
//   TransferWindowActions actions(controls, ui);
//   actions.DownloadBatch();            // "< Download"
//   actions.ShowSelectedSize();         // the local selection changed
//   actions.LocalFileKeyPressed(key);   // a key in the local file list
class TransferWindowActions {
public:
    TransferWindowActions(TransferControls& controls, UserInteraction& ui)
        : controls_(controls), ui_(ui) {}

    // The pause after each download is handed to the browser, so that it takes up one download
    // before the next starts. Tests shorten it.
    std::chrono::milliseconds downloadPause = std::chrono::seconds(15);

    // "< Download": opens the download URL of every selected remote file in the browser, one
    // after the other, from the server chosen when the button was pressed.
    void DownloadBatch();
    bool downloadBusy() const { return downloadBusy_; }

    // Sets the read-out to the total size of the selected local files.
    void ShowSelectedSize();

    // A key pressed in the local file list (a Qt::Key): Delete deletes the selected files after
    // asking; every key but a declined Delete refreshes the list.
    void LocalFileKeyPressed(int key);

    // Options menu: a server address typed in by the user is added to, or removed from, the
    // server choice.
    void AddServerManually();
    void DeleteServerManually();

    // Sizes in thousandths of a megabyte, each file rounded before it is added, written with
    // three decimals and no leading zero below one: 3000 -> "3.000", 1 -> ".001", 0 -> ".000".
    static qint64 MegabyteThousandths(qint64 bytes);
    static QString MegabyteText(qint64 thousandths);
    // The URL that has the browser fetch a file from the server at the address.
    static QString DownloadUrl(const QString& address, const QString& name);

private:
    // False when the browser could not be asked for one of them.
    bool downloadFiles(const QString& address, const QStringList& names);
    void deleteSelectedFiles();

    TransferControls& controls_;
    UserInteraction& ui_;
    bool downloadBusy_ = false;
};
