/*
 * Carries out the Upload/Download window's own actions through the TransferControls port, with
 * UserInteraction for messages, questions and opening URLs. DownloadBatch refuses a second batch
 * while downloadBusy_ is set. It takes the selection and the server once, then downloadFiles hands
 * each file's URL to the browser with a pause after each. ShowSelectedSize rounds each selected
 * file to thousandths of a megabyte, sums them and writes the total through MegabyteText. The
 * Delete key and the Options-menu entries change the local folder or the server choice only after
 * their checks pass.
 */
#include "TransferWindowActions.h"

#include "EntryLines.h"
#include "PeerAddress.h"
#include "TransferControls.h"
#include "UserInteraction.h"
#include "Waits.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kBytesPerMegabyte = 1024 * 1024;
} // namespace

// E.g. 524 bytes gives (524000 + 524288) / 1048576 = 0, and 525 bytes gives 1049288 / 1048576 = 1.
qint64 TransferWindowActions::MegabyteThousandths(qint64 bytes) {
    // Exact integer rounding, half away from zero, so that sums do not drift.
    return (bytes * 1000 + kBytesPerMegabyte / 2) / kBytesPerMegabyte;
}

// E.g. 1500 gives "1.500" and 42 gives ".042": the whole part is left out when it is zero.
QString TransferWindowActions::MegabyteText(qint64 thousandths) {
    const qint64 whole = thousandths / 1000;
    const QString decimals =
        QString::number(thousandths % 1000).rightJustified(3, QLatin1Char('0'));
    return (whole > 0 ? QString::number(whole) : QString()) + QLatin1Char('.') + decimals;
}

QString TransferWindowActions::DownloadUrl(const QString& address, const QString& name) {
    // Names come from another machine's page: encoded, a blank, '#' or '?' still names the file.
    return QStringLiteral("http://") + address + QLatin1Char('/') +
           QString::fromLatin1(PercentEncodedName(name));
}

void TransferWindowActions::DownloadBatch() {
    if (downloadBusy_) {
        ui_.message(QStringLiteral("Download in progress... please wait."));
        return;
    }
    // The batch fetches what was selected, from the server chosen, when the button was
    // pressed, even if the user picks another server during the pauses.
    const QStringList names = controls_.selectedRemoteFiles();
    if (names.isEmpty()) {
        ui_.message(QStringLiteral("Please select an item to download."));
        return;
    }
    // The flag is cleared after the batch, whether it succeeded or failed.
    downloadBusy_ = true;
    const bool started = downloadFiles(controls_.chosenServer(), names);
    downloadBusy_ = false;
    // False when no server was chosen or the browser refused a URL; a batch cut short by the
    // program ending counts as started.
    if (!started)
        ui_.message(QStringLiteral("There was an error downloading."));
}

bool TransferWindowActions::downloadFiles(const QString& address, const QStringList& names) {
    if (address.isEmpty())
        return false; // no host to fetch from
    for (const QString& name : names) {
        if (!ui_.openDocument(DownloadUrl(address, name)))
            return false; // the rest of the batch is dropped
        controls_.appendTransferLine(QStringLiteral("Download of ") + name +
                                     QStringLiteral(" from ") + address +
                                     QStringLiteral(" initiated..."));
        // The pause also follows the last file, before the refresh.
        WaitMilliseconds(int(downloadPause.count()));
        if (ui_.ending())
            return true; // the program is ending: nothing more is started
    }
    // The local list is refreshed once, after the whole batch.
    controls_.refreshLocalFiles();
    return true;
}

void TransferWindowActions::ShowSelectedSize() {
    // The read-out is reset first, so an error leaves "0" rather than an earlier total.
    controls_.setSelectedSizeText(QStringLiteral("0"));
    const QString folder = controls_.localFolder();
    qint64 total = 0;
    for (const QString& name : controls_.selectedLocalFiles()) {
        const QFileInfo file(LocalFilePath(folder, name));
        // A selected name that is not a regular file, gone or a folder, stops the sum with no
        // total shown.
        if (!file.isFile()) {
            ui_.message(QStringLiteral("There was an error calculating the file size."));
            return;
        }
        // Rounding each file first means two 300-byte files add 0 + 0 and show ".000 MB".
        total += MegabyteThousandths(file.size());
    }
    controls_.setSelectedSizeText(MegabyteText(total) + QStringLiteral(" MB"));
}

void TransferWindowActions::LocalFileKeyPressed(int key) {
    // Any other key only refreshes the list.
    if (key == Qt::Key_Delete) {
        if (!ui_.askYesNo(QStringLiteral("Delete selected files?")))
            return;
        deleteSelectedFiles();
    }
    controls_.refreshLocalFiles();
}

void TransferWindowActions::deleteSelectedFiles() {
    const QString folder = controls_.localFolder();
    // Each failed removal gets its own message, and the remaining files are still tried.
    for (const QString& name : controls_.selectedLocalFiles())
        if (!QFile::remove(LocalFilePath(folder, name)))
            ui_.message(QStringLiteral("There was an error deleting the file."));
}

void TransferWindowActions::AddServerManually() {
    const QString address =
        ui_.inputBox(QStringLiteral("Enter the remote IP address. (If not on public server list)"),
                     QStringLiteral("Enter IP"));
    if (address.isEmpty())
        return;
    // An exact, case-sensitive match against the existing entries is checked before the address is
    // validated.
    if (controls_.serverEntries().contains(address)) {
        ui_.message(QStringLiteral("The IP already exists in the list and can not be added."));
        return;
    }
    // The address becomes a host to connect to and the name of a cache file.
    if (!IsPeerAddress(address)) {
        ui_.message(QStringLiteral("The IP address is not valid and can not be added."));
        return;
    }
    controls_.appendServer(address);
}

void TransferWindowActions::DeleteServerManually() {
    const QString address =
        ui_.inputBox(QStringLiteral("Enter the remote IP address to delete from list."),
                     QStringLiteral("Enter IP"));
    if (address.isEmpty())
        return;
    // Only the first entry that exactly matches is removed.
    const qsizetype index = controls_.serverEntries().indexOf(address);
    if (index < 0) {
        ui_.message(QStringLiteral("The IP could not be found in the list.  Please try again."));
        return;
    }
    controls_.removeServer(int(index));
    ui_.message(QStringLiteral("The IP has been deleted from the list."));
}
