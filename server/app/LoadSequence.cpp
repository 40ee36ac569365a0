#include "LoadSequence.h"

#include "ConnectionPool.h"
#include "DateTimeText.h"
#include "HitCounter.h"
#include "MainWindowRestore.h"
#include "ServerEngine.h"
#include "ShareFolderManagement.h"
#include "SiteContent.h"
#include "StartupWindows.h"
#include "TextHelpers.h"
#include "TusStore.h"
#include "UploadTempFile.h"
#include "UserInteraction.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {
// Thrown when the program is to end while the sequence waits for the user.
struct EndOfRun {};

// Called after every window or box of the sequence: once the program is ending, each later box
// would return unanswered at once.
void stopIfEnded(ServerEngine& engine) {
    if (engine.interaction().ending())
        throw EndOfRun{};
}

// A log that cannot take its lines would silently drop every connection: nothing is served.
void requireOpenLogs(ServerEngine& engine) {
    const QString error = engine.logs().openError();
    if (error.isEmpty())
        return;
    engine.activity().appendActivity(QStringLiteral("\r\n") + error);
    throw std::runtime_error(error.toStdString());
}

// Where the sequence stopped and why, in the pane and the server log.
void reportLoadFailure(ServerEngine& engine, const char* step, const std::exception& e) {
    const QString line = DateTimeText() + QStringLiteral(" Loading stopped at ") +
                         QLatin1String(step) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    engine.activity().appendActivity(QStringLiteral("\r\n") + line);
    engine.logs().writeServerLine("\r\n" + line.toUtf8());
    engine.logs().flushServerLog();
}

void copyReplacing(const QString& from, const QString& to) {
    if (QFileInfo::exists(to) && !QFile::remove(to))
        throw std::runtime_error("cannot replace " + to.toStdString());
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString());
}

QString readAgreement(const ServerEngine& engine) {
    QFile file(engine.folders().shipped(QStringLiteral("eula.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// First run: licence, help page, share folder dialog until an existing folder, templates.
// False when the licence was declined.
bool askShareFolder(ServerEngine& engine, StartupWindows& windows) {
    const bool accepted = windows.showLicence(readAgreement(engine));
    stopIfEnded(engine);
    if (!accepted)
        return false;
    engine.interaction().openDocument(engine.folders().shipped(QStringLiteral("help.htm")));
    for (;;) {
        const std::optional<QString> chosen = windows.chooseShareFolder();
        stopIfEnded(engine);
        if (SwitchShareFolder(engine.interaction(), engine.share(), engine.settings(),
                              chosen.value_or(QString())))
            break;
        stopIfEnded(engine);
    }
    // Templates copied into the new share folder, in this order; the user's own copies of the
    // page templates where there are any.
    static const char* const pages[] = {"files.htm", "files_blank.htm", "index.htm", "notfound.htm",
                                        "full.htm"};
    for (const char* name : pages)
        copyReplacing(engine.folders().editableTemplate(Latin1Text(name)),
                      engine.share().shareFile(Latin1Text(name)));
    copyReplacing(engine.folders().shipped(QStringLiteral("help.htm")),
                  engine.share().shareFile(QStringLiteral("help.htm")));
    return true;
}

void askAddress(ServerEngine& engine, SiteContent& site) {
    QString answer;
    for (;;) {
        answer = engine.interaction().inputBox(Latin1Text(LoadTexts::EnterIP));
        stopIfEnded(engine);
        if (!answer.isEmpty())
            break;
        engine.interaction().message(Latin1Text(LoadTexts::InvalidIP));
        stopIfEnded(engine);
    }
    engine.share().setLocalIP(answer);
    engine.settings().setValue(QStringLiteral("ip"), answer);
    site.UpdateIndexIP();
}
} // namespace

LoadResult runLoadSequence(ServerEngine& engine, SiteContent& site, ServedContent& served,
                           StartupWindows& windows, MainWindowRestore* window) {
    // Error boundary of the start-up: whatever fails below (a log, a template, the port) ends
    // the sequence here with the load error; EndOfRun is the user ending the program meanwhile.
    // The box keeps its one fixed text; the step and the cause go to the pane and the log.
    const char* step = "the logs";
    try {
        requireOpenLogs(engine);
        engine.setMaxConnections(50);

        const QString dir = engine.settings().value(QStringLiteral("dir"));
        if (!dir.isEmpty())
            engine.share().setShareFolder(dir);
        else if (!askShareFolder(engine, windows))
            return LoadResult::Declined;
        step = "removing unfinished uploads";
        RemoveUploadLeftovers(engine.share().shareFolder());
        RemoveStaleTusUploads(engine.share().shareFolder(), QDateTime::currentDateTimeUtc());

        step = "the address";
        const QString ip = engine.settings().value(QStringLiteral("ip"));
        if (!ip.isEmpty())
            engine.share().setLocalIP(ip);
        else
            askAddress(engine, site);

        step = "resetting files.htm";
        site.ResetFilesPage();
        step = "loading filetypes.dat";
        site.loadFileTypes();
        step = "loading the share folder";
        site.reloadShareFolder();

        step = "listening";
        const int port = engine.settings().intValue(QStringLiteral("Port"));
        if (port < 0 || port > 65535)
            throw std::runtime_error("port out of range");
        engine.createConnectionPool(engine.maxConnections(), served);
        engine.startListening(static_cast<quint16>(port));

        step = "restoring the options";
        engine.counters().setHitCount(0);
        engine.counters().setDownloadCount(0);
        engine.counters().setUploadCount(0);

        if (window && engine.settings().isTrue(QStringLiteral("FileList")))
            window->switchOnFileList();
        if (window && engine.settings().isTrue(QStringLiteral("Toolbar")))
            window->switchOnToolbar();

        if (window)
            window->restoreSkins();

        engine.uploadPolicy().setUploadingAllowed(
            engine.settings().isTrue(QStringLiteral("Uploading")));

        site.hitCounter().restore();

        step = "loading banlist.dat";
        engine.pool()->loadBanList();

        if (window)
            window->addTrayIcon();
    } catch (const EndOfRun&) {
        return LoadResult::Ended;
    } catch (const std::exception& error) {
        // The box names no cause: standard error does, for whoever started the program from a
        // terminal or without a screen.
        qWarning("%s: the load stopped: %s", qPrintable(QCoreApplication::applicationName()),
                 error.what());
        reportLoadFailure(engine, step, error);
        engine.interaction().message(Latin1Text(LoadTexts::LoadError));
        return LoadResult::Failed;
    }
    return LoadResult::Loaded;
}
