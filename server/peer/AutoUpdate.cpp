#include "AutoUpdate.h"

#include "DataFile.h"
#include "DirectoryServer.h"
#include "ProgramVersion.h"
#include "TextHelpers.h"
#include "UpdateSignature.h"
#include "UrlDownload.h"
#include "UserInteraction.h"
#include "Waits.h"

#include <QFile>
#include <QProcess>

namespace {
constexpr char kPage[] = "update.htm";
constexpr char kInstaller[] = "tavlowebserverupdate.exe";
constexpr char kSignature[] = "tavlowebserverupdate.exe.sig";
constexpr char kPublicKey[] = "update-key.pub";
constexpr QByteArray::size_type kMarkerLength = 8; // "- Build "
constexpr QByteArray::size_type kBuildLength = 7;

constexpr QFile::Permissions kExecutable =
    QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

// An installed copy's news of a newer build: the package manager that installed it updates it.
QString newerPackageText(const QByteArray& build) {
    return QStringLiteral("A newer version (Build ") + QString::fromLatin1(build) +
           QStringLiteral(") is available. Install it with your package manager (") +
           QLatin1String(TAVLO_PACKAGE_MANAGER) + QStringLiteral(").");
}
} // namespace

namespace UpdateRules {
QByteArray announcedBuild(DataFile& page) {
    QByteArray line;
    while (page.readLine(line)) {
        if (line.isEmpty())
            continue;
        const qsizetype at = line.toLower().indexOf("- build ");
        if (at < 0)
            continue;
        const QByteArray build = line.mid(at + kMarkerLength, kBuildLength);
        return ReplaceText(ReplaceText(build, "<", ""), "/", "");
    }
    return {};
}

bool isNewer(const QByteArray& build, const QString& own) {
    return !build.isEmpty() && QString::fromLatin1(build) > own;
}
} // namespace UpdateRules

AutoUpdate::AutoUpdate(ProgramFolders folders, UserInteraction& interaction)
    : folders_(std::move(folders)), interaction_(interaction),
      directoryAddress_(ConfiguredDirectoryServer().address) {}

QString AutoUpdate::ownVersion() {
    return ProgramVersion::numbers(TAVLO_VERSION_MAJOR, TAVLO_VERSION_MINOR, TAVLO_VERSION_PATCH);
}

QString AutoUpdate::url(const char* name) const {
    return QStringLiteral("http://") + directoryAddress_ + QLatin1Char('/') + Latin1Text(name);
}

QString AutoUpdate::fetchedFile(const char* name) const {
    return folders_.written(Latin1Text(name));
}

AutoUpdate::Outcome AutoUpdate::run() {
    if (directoryAddress_.isEmpty())
        return Outcome::Continue; // no directory server: there is nobody to ask
    const bool fetched =
        DownloadUrlToFile(url("index.htm"), fetchedFile(kPage), PageTimeoutMs, MaxPageBytes);
    WaitSeconds(2);
    if (!fetched)
        return Outcome::Continue; // a directory that does not answer is no news

    const std::unique_ptr<DataFile> page =
        OpenDataFile(fetchedFile(kPage), FileOpenMode::ReadLines);
    if (!page) {
        interaction_.message(Latin1Text(UpdateTexts::NoConnection));
        return Outcome::Continue;
    }
    const QByteArray build = UpdateRules::announcedBuild(*page);
    page->close();
    if (!UpdateRules::isNewer(build, ownVersion()))
        return Outcome::Continue;

    // An installed copy (a program folder the user cannot write) belongs to the system's
    // package manager: it is told of, never fetched or started.
    if (folders_.separate()) {
        interaction_.message(newerPackageText(build), UserInteraction::Icon::Information);
        return Outcome::Continue;
    }

    if (!interaction_.askYesNo(Latin1Text(UpdateTexts::Offer)))
        return Outcome::Continue;
    return fetchAndStart();
}

AutoUpdate::Outcome AutoUpdate::fetchAndStart() {
    const QString installer = fetchedFile(kInstaller);
    const QString signature = fetchedFile(kSignature);
    bool fetched = DownloadUrlToFile(url(kInstaller), installer, InstallerTimeoutMs,
                                     UpdateSignature::MaxInstallerBytes);
    // A replaced file keeps the permissions of the one before: nothing fetched is executable
    // until its signature has been checked.
    if (QFile::exists(installer))
        QFile::setPermissions(installer, QFile::permissions(installer) & ~kExecutable);
    fetched = fetched && DownloadUrlToFile(url(kSignature), signature, PageTimeoutMs,
                                           UpdateSignature::SignatureBytes);
    WaitSeconds(2);
    if (!fetched ||
        !UpdateSignature::verify(installer, signature, folders_.shipped(Latin1Text(kPublicKey)))) {
        interaction_.message(Latin1Text(UpdateTexts::CouldNotUpdate));
        return Outcome::Continue;
    }

    if (!QFile::setPermissions(installer, QFile::permissions(installer) | kExecutable) ||
        !QProcess::startDetached(installer, {}, folders_.installFolder())) {
        interaction_.message(Latin1Text(UpdateTexts::NoConnection));
        return Outcome::Continue;
    }
    return Outcome::InstallerStarted;
}
