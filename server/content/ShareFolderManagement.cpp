#include "ShareFolderManagement.h"

#include "AppSettings.h"
#include "Catalogue.h"
#include "FolderListing.h"
#include "ShareLocation.h"
#include "SiteContent.h"
#include "TextHelpers.h"
#include "UserInteraction.h"
#include "UserOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace {
// Opens the source for reading only when it is a regular file: a FIFO or a device would block
// or never end. Opening without blocking first and checking the opened file leaves no window
// in which the name could be swapped.
int openRegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw std::runtime_error("not a regular file: " + path.toStdString());
    }
    return fd;
}

// Copies the file under a hidden temporary name in the share folder and renames it over the
// target, so a failed copy leaves the old file whole and a link at the target is replaced
// rather than followed.
void copyIntoShare(const QString& source, const QString& shareFolder, const QString& target) {
    QFile in;
    if (!in.open(openRegularFile(source), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw std::runtime_error("cannot read " + source.toStdString());
    QTemporaryFile out(shareFolder + QStringLiteral("/.tavlo-add-XXXXXX"));
    if (!out.open())
        throw std::runtime_error("cannot write into " + shareFolder.toStdString());
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size())
            throw std::runtime_error("cannot write " + target.toStdString());
    if (in.error() != QFileDevice::NoError || !out.flush())
        throw std::runtime_error("cannot copy " + source.toStdString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    const QString to = shareFolder + QLatin1Char('/') + target;
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(to).constData()) != 0)
        throw std::runtime_error("cannot replace " + to.toStdString());
    out.setAutoRemove(false);
}
} // namespace

bool SwitchShareFolder(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                       const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui.message(Latin1Text(ShareTexts::FolderNotFound));
        return false;
    }
    share.setShareFolder(folder);
    settings.setValue(QStringLiteral("dir"), share.shareFolder());
    return true;
}

void ChangeShareFolder(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                       SiteContent& site, const QString& folder) {
    if (!SwitchShareFolder(ui, share, settings, folder))
        return;
    site.ResetFilesPage();
    site.reloadShareFolder();
    ui.message(Latin1Text(ShareTexts::FolderChanged), UserInteraction::Icon::Information);
}

bool AddFileToShare(UserInteraction& ui, const ShareLocation& share, SiteContent& site,
                    const QString& folder, const QString& fileName) {
    if (fileName.isEmpty()) {
        ui.message(Latin1Text(ShareTexts::SelectFile));
        return false;
    }
    bool added = false;
    RunUserOperation(ui, Latin1Text(ShareTexts::AddFailed), [&] {
        if (!ui.askYesNo(QStringLiteral("You have selected ") + fileName +
                         QStringLiteral(" to add to the file list.  Continue?")))
            return;
        QString source = folder;
        if (!source.endsWith(QLatin1Char('/')))
            source += QLatin1Char('/');
        source += fileName;
        // Names in the share folder are matched without regard to case: a file of that name
        // in another case is the one replaced.
        const QString shareFolder = share.shareFolder();
        const QString existing = ShareListing(shareFolder).diskName(MatchName(fileName));
        copyIntoShare(source, shareFolder, existing.isEmpty() ? fileName : existing);
        site.reloadShareFolder();
        ui.message(Latin1Text(ShareTexts::FileAdded));
        added = true;
    });
    return added;
}

std::optional<QString> DeleteSharedFile(UserInteraction& ui, const ShareLocation& share,
                                        SiteContent& site, const QString& itemText) {
    if (itemText.isEmpty()) {
        ui.message(Latin1Text(ShareTexts::SelectItem));
        return std::nullopt;
    }
    bool deleted = false;
    RunUserOperation(ui, Latin1Text(ShareTexts::DeleteFailed), [&] {
        if (!ui.askYesNo(QStringLiteral("Delete (permanent) ") + itemText +
                         QStringLiteral(" from the share folder?")))
            return;
        // Only a file the catalogue offers, by its name on disk: the list shows upper case.
        const QString diskName = site.fileDiskName(itemText);
        if (diskName.isEmpty() || !QFile::remove(share.shareFile(diskName)))
            throw std::runtime_error("cannot delete " + itemText.toStdString());
        deleted = true;
    });
    if (!deleted)
        return std::nullopt;
    // The file is gone whatever the rebuild does: a failed rebuild says that, not that the
    // deletion failed.
    std::optional<QString> tip;
    RunUserOperation(ui, Latin1Text(ShareTexts::DeletedNotReloaded), [&] {
        site.reloadShareFolder();
        ui.message(Latin1Text(ShareTexts::FileDeleted));
        const QStringList left = site.offeredFiles();
        tip = left.isEmpty() ? Latin1Text(ShareTexts::ListTip)
                             : Latin1Text(ShareTexts::AfterDeleteTip) + left.first();
    });
    return tip;
}

std::optional<QString> ClickedFileTip(const QString& selectedText) {
    if (selectedText.isEmpty())
        return std::nullopt;
    return Latin1Text(ShareTexts::ClickedTip) + selectedText;
}
