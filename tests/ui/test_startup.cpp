// The server program's start-up as a user meets it, with scripted windows and answers:
// first run, later runs, load errors, the auto-update mark, ending and the shutdown.
#include "ActivityPane.h"
#include "ConnectionPool.h"
#include "HitCounter.h"
#include "LoadSequence.h"
#include "ProgramVersion.h"
#include "ScriptedInteraction.h"
#include "ScriptedStartupWindows.h"
#include "ServerStartup.h"
#include "ShareFolderManagement.h"
#include "SiteContent.h"
#include "TerminationSignals.h"
#include "TestEnvironment.h"
#include "TusStore.h"
#include "UploadTempFile.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <csignal>

namespace {
// The six template pages a first run copies into the share folder; copyTemplates and the first-run
// checks go by this list.
const QStringList kTemplates{
    QStringLiteral("files.htm"),    QStringLiteral("files_blank.htm"), QStringLiteral("index.htm"),
    QStringLiteral("notfound.htm"), QStringLiteral("full.htm"),        QStringLiteral("help.htm"),
};

QString text(const char* s) {
    return QString::fromLatin1(s);
}

// Reads through a fresh AppSettings on each call, so it sees what the store holds at that moment.
QString setting(const char* key) {
    return AppSettings().value(text(key));
}
// Snapshots every key of the native user store under the Tavlo_WebServer names; comparing two
// snapshots shows whether any setting was written or removed in between.
QVariantMap allSettings() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavlo_WebServer"),
                QStringLiteral("Tavlo_WebServer"));
    QVariantMap all;
    for (const QString& key : s.allKeys())
        all.insert(key, s.value(key));
    return all;
}
void setSetting(const char* key, const QString& value) {
    AppSettings().setValue(text(key), value);
}

// True when something on localhost accepts a connection to the port within two seconds.
bool acceptsConnection(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// A share folder as a first run leaves it.
void copyTemplates(const TempProgramFolder& program, const TempFolder& share) {
    for (const QString& name : kTemplates)
        QFile::copy(program.file(name), share.file(name));
}

// A share folder as a first run leaves it, and the settings of a later run that asks nothing:
// the folder, an address and a free port. Answers the port.
quint16 storeLaterRun(const TempProgramFolder& program, const TempFolder& share,
                      const QString& address = QStringLiteral("10.0.0.5")) {
    copyTemplates(program, share);
    const quint16 port = freeTcpPort();
    setSetting("dir", share.path());
    setSetting("ip", address);
    setSetting("Port", QString::number(port));
    return port;
}

// A missing label yields <no name> instead of a null dereference, so a comparison fails showing
// which label was not found.
QString labelText(frmMain* window, const char* name) {
    auto* label = window->findChild<QLabel*>(text(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(text(name));
}

QString activityText(frmMain* window) {
    return window->findChild<ActivityPane*>(QStringLiteral("RichTextBox1"))->toPlainText();
}

// Members initialize in declaration order, so the program folder, ui and windows exist before
// startup is constructed with them.
struct Run {
    TempProgramFolder program;
    ScriptedInteraction ui;
    ScriptedStartupWindows windows;
    ServerStartup startup{program.path(), ui, windows};

    LoadResult start() { return startup.start(0); }
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); } // as the program
    // Every test starts from an empty settings store.
    void init() { clearSettings(); }
    void cleanup();

    void firstRunDeclinedSavesNothing();
    void firstRunWalksThroughTheQuestions();
    void installedRunKeepsItsFilesInTheUsersFolder();
    void laterRunAsksNothing();
    void loadErrorShowsMessage_data();
    void loadErrorShowsMessage();
    void logThatCannotBeOpenedFailsTheLoad_data();
    void logThatCannotBeOpenedFailsTheLoad();
    void autoUpdateMark_data();
    void autoUpdateMark();
    void endAskedWhileStartingStopsThere_data();
    void endAskedWhileStartingStopsThere();
    void runEndsAfterItsLoopWithABoxOpen_data();
    void runEndsAfterItsLoopWithABoxOpen();
    void menuItemStopsAskingOnceTheRunEnds_data();
    void menuItemStopsAskingOnceTheRunEnds();
};

void TestStartup::cleanup() {
    // An end asked outside the application's loop leaves every later loop returning at once
    // until that loop has run: it runs once here, so the next test starts afresh.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // exec returns when the queued exit runs.
    QApplication::exec();
}

// Declining the licence must stop after the licence window, having shown eula.txt's full text and
// nothing else, and write no folder or address.
void TestStartup::firstRunDeclinedSavesNothing() {
    Run run;
    run.windows.acceptLicence = false;

    QCOMPARE(run.start(), LoadResult::Declined);

    QCOMPARE(run.windows.calls, QStringList{QStringLiteral("licence")});
    QCOMPARE(run.windows.agreementShown,
             QString::fromUtf8(readFileBytes(run.program.file(QStringLiteral("eula.txt")))));
    QVERIFY(!run.windows.agreementShown.isEmpty());
    QVERIFY(run.ui.shown().isEmpty()); // no help page, no prompt, no message
    QCOMPARE(setting("dir"), QString());
    QCOMPARE(setting("ip"), QString());
    QVERIFY(!run.startup.mainWindow()->isVisible());
}

void TestStartup::firstRunWalksThroughTheQuestions() {
    Run run;
    TempFolder share;
    const quint16 port = freeTcpPort();
    setSetting("Port", QString::number(port));
    // The first folder offered does not exist, so the folder dialog is shown twice; the first
    // address given is empty, so the address box is shown twice with an invalid-address message
    // between.
    run.windows.folders.enqueue(share.file(QStringLiteral("no such folder")));
    run.windows.folders.enqueue(share.path());
    QStringList openedBeforeDialog;
    // Each time the folder dialog appears it records what was opened so far; the last record must
    // hold only the help page.
    run.windows.onFolderDialog = [&] { openedBeforeDialog = run.ui.texts(QStringLiteral("open")); };
    run.ui.queueInput(QString());
    run.ui.queueInput(QStringLiteral("10.0.0.5"));

    QCOMPARE(run.start(), LoadResult::Loaded);

    QCOMPARE(run.windows.calls, (QStringList{QStringLiteral("licence"), QStringLiteral("folder"),
                                             QStringLiteral("folder")}));
    QCOMPARE(openedBeforeDialog, QStringList{run.program.file(QStringLiteral("help.htm"))});
    QCOMPARE(run.ui.messages(),
             (QStringList{text(ShareTexts::FolderNotFound), text(LoadTexts::InvalidIP)}));
    QCOMPARE(run.ui.texts(QStringLiteral("input")),
             (QStringList{text(LoadTexts::EnterIP), text(LoadTexts::EnterIP)}));
    QCOMPARE(run.ui.unexpectedCalls(), 0);

    QCOMPARE(setting("dir"), share.path());
    QCOMPARE(setting("ip"), QStringLiteral("10.0.0.5"));
    for (const QString& name : kTemplates)
        QVERIFY2(QFileInfo::exists(share.file(name)), qPrintable(name));
    // These four templates must be byte copies; files.htm and index.htm are only checked to exist.
    for (const char* name : {"files_blank.htm", "notfound.htm", "full.htm", "help.htm"})
        QCOMPARE(readFileBytes(share.file(text(name))),
                 readFileBytes(run.program.file(text(name))));

    frmMain* window = run.startup.mainWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(labelText(window, "Label6"), share.path());
    QCOMPARE(labelText(window, "Label4"), QStringLiteral("10.0.0.5"));
    // The port stored before the run must be listened on, and both logs must be created in the
    // program folder.
    QVERIFY(acceptsConnection(port));
    QVERIFY(QFileInfo::exists(run.program.file(QStringLiteral("serverlog.dat"))));
    QVERIFY(QFileInfo::exists(run.program.file(QStringLiteral("downloadlog.dat"))));
}

// Installed where the user cannot write: the shipped files are read where they are, everything
// written goes to the user's folder, and a template the user edited there is the one used.
void TestStartup::installedRunKeepsItsFilesInTheUsersFolder() {
    TempProgramFolder program;
    TempFolder user;
    TempFolder share;
    user.write(QStringLiteral("files_blank.htm"),
               readFileBytes(program.file(QStringLiteral("files_blank.htm"))) +
                   "<!-- edited -->\r\n");
    // Listing the program folder before the run lets the end check that nothing was added to it.
    const QStringList shipped = QDir(program.path()).entryList(QDir::Files);
    ScriptedInteraction ui;
    ScriptedStartupWindows windows;
    // ProgramFolders::decide is given the program folder for the shipped files and the user folder
    // for written ones.
    ServerStartup startup(ProgramFolders::decide(program.path(), false, user.path()), ui, windows);
    setSetting("Port", QString::number(freeTcpPort()));
    windows.folders.enqueue(share.path());
    ui.queueInput(QStringLiteral("10.0.0.5"));

    QCOMPARE(startup.start(0), LoadResult::Loaded);

    QCOMPARE(windows.agreementShown,
             QString::fromUtf8(readFileBytes(program.file(QStringLiteral("eula.txt")))));
    QCOMPARE(ui.texts(QStringLiteral("open")),
             QStringList{program.file(QStringLiteral("help.htm"))});
    // The share's files_blank.htm carries the edit marker, so it came from the user's copy, not
    // the shipped one.
    QVERIFY(readFileBytes(share.file(QStringLiteral("files_blank.htm")))
                .endsWith("<!-- edited -->\r\n"));
    for (const char* name : {"notfound.htm", "full.htm"}) {
        QCOMPARE(readFileBytes(user.file(text(name))), readFileBytes(program.file(text(name))));
        QCOMPARE(readFileBytes(share.file(text(name))), readFileBytes(program.file(text(name))));
    }
    for (const char* name : {"serverlog.dat", "downloadlog.dat", "filetypes.dat", "banlist.dat"})
        QVERIFY2(QFileInfo::exists(user.file(text(name))), name);
    QCOMPARE(QDir(program.path()).entryList(QDir::Files), shipped);
}

void TestStartup::laterRunAsksNothing() {
    Run run;
    TempFolder share;
    const quint16 port = storeLaterRun(run.program, share, QStringLiteral("192.168.7.7:8080"));
    // What uploads cut off by a crash left behind, beside hidden files of the user's own.
    const QString prefix = QLatin1String(UploadTempFile::Prefix);
    // Two leftovers with the upload prefix, one of them empty, beside two files of the user's that
    // must stay.
    share.write(prefix + QStringLiteral("k3j9x0a1"), "partial");
    share.write(prefix + QStringLiteral("00000000"), QByteArray());
    share.write(QStringLiteral(".profile"), "mine");
    share.write(QStringLiteral("tavlo-upload-notes.txt"), "mine");
    // Resumable uploads: one still live stays whole; an expired one, a data file without its
    // info and an info copy a crash cut off go.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each record has a 32-byte id; live expires an hour from now and expired a minute ago.
    const TusRecord live{QByteArray(32, 'a'), QStringLiteral("big.mp4"), 100, 0, now.addSecs(3600)};
    const TusRecord expired{QByteArray(32, 'b'), QStringLiteral("old.mp4"), 100, 0,
                            now.addSecs(-60)};
    QVERIFY(CreateTusUpload(share.path(), live) && CreateTusUpload(share.path(), expired));
    // A data file of id c with no info file, and an info copy of id a whose name carries an extra
    // suffix.
    share.write(QLatin1String(TusFiles::Prefix) + QString(32, QLatin1Char('c')), "orphan");
    share.write(QLatin1String(TusFiles::Prefix) + QString(32, QLatin1Char('a')) +
                    QStringLiteral(".info.Xy12Ab"),
                "half");

    QCOMPARE(run.start(), LoadResult::Loaded);

    // The hidden files left must be exactly the user's .profile and the live upload's data and
    // info files.
    const QStringList hidden =
        QDir(share.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    const QString liveData = QLatin1String(TusFiles::Prefix) + QString(32, QLatin1Char('a'));
    QCOMPARE(hidden, (QStringList{QStringLiteral(".profile"), liveData,
                                  liveData + QLatin1String(TusFiles::InfoSuffix)}));
    QVERIFY(LoadTusRecord(share.path(), live.id));
    QVERIFY(QFileInfo::exists(share.file(QStringLiteral("tavlo-upload-notes.txt"))));
    QVERIFY(run.windows.calls.isEmpty());
    QVERIFY2(run.ui.shown().isEmpty(), qPrintable(run.ui.messages().join(QLatin1Char('|'))));
    frmMain* window = run.startup.mainWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Tavlo Web Server"));
    QCOMPARE(labelText(window, "Label6"), share.path());
    QCOMPARE(labelText(window, "Label4"), QStringLiteral("192.168.7.7:8080"));
    for (const char* counter : {"Label2", "Label8", "Label10"})
        QCOMPARE(labelText(window, counter), QStringLiteral("0"));
    QCOMPARE(window->trayTip(), ProgramVersion::trayTip());
    // The window's top-left must be at the screen's middle; on a 1920x1080 screen at the origin
    // that is 960,540.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window->pos(),
             QPoint(screen.x() + screen.width() / 2, screen.y() + screen.height() / 2));
    QVERIFY(acceptsConnection(port));
}

void TestStartup::loadErrorShowsMessage_data() {
    QTest::addColumn<bool>("portBusy");
    QTest::addColumn<QString>("portText");
    QTest::newRow("port is not a number") << false << QStringLiteral("eighty");
    QTest::newRow("port is in use") << true << QString();
}

void TestStartup::loadErrorShowsMessage() {
    QFETCH(bool, portBusy);
    QFETCH(QString, portText);
    Run run;
    TempFolder share;
    copyTemplates(run.program, share);
    setSetting("dir", share.path());
    setSetting("ip", QStringLiteral("10.0.0.5"));
    // For the busy row, listening on port 0 takes a free port the system picks, and that port is
    // stored; the other row stores eighty.
    QTcpServer occupant;
    if (portBusy) {
        QVERIFY(occupant.listen(QHostAddress::Any, 0));
        portText = QString::number(occupant.serverPort());
    }
    setSetting("Port", portText);

    QCOMPARE(run.start(), LoadResult::Failed);

    QCOMPARE(run.ui.messages(), QStringList{text(LoadTexts::LoadError)});
    frmMain* window = run.startup.mainWindow();
    QVERIFY(window->isVisible()); // the window is shown all the same
    // Either way the listener must not be listening, and for the busy port the activity pane names
    // the port.
    QVERIFY(run.startup.engine().listener().state() != EventSocket::State::Listening);
    if (portBusy)
        QVERIFY2(activityText(window).contains(QStringLiteral("port ") + portText),
                 qPrintable(activityText(window)));
}

void TestStartup::logThatCannotBeOpenedFailsTheLoad_data() {
    QTest::addColumn<QString>("log");
    QTest::newRow("server log") << QStringLiteral("serverlog.dat");
    QTest::newRow("download log") << QStringLiteral("downloadlog.dat");
}

void TestStartup::logThatCannotBeOpenedFailsTheLoad() {
    QFETCH(QString, log);
    Run run;
    TempFolder share;
    const quint16 port = storeLaterRun(run.program, share);
    // A folder in the log's place cannot be opened for appending, not even by root.
    QVERIFY(QDir(run.program.path()).mkdir(log));
    const QByteArray filesPage = readFileBytes(share.file(QStringLiteral("files.htm")));

    QCOMPARE(run.start(), LoadResult::Failed);

    QCOMPARE(run.ui.messages(), QStringList{text(LoadTexts::LoadError)});
    frmMain* window = run.startup.mainWindow();
    QVERIFY(window->isVisible());
    // The activity pane must name the log's path followed by the system text for EISDIR.
    const QString reason = run.program.file(log) + QStringLiteral(": ") + qt_error_string(EISDIR);
    QVERIFY2(activityText(window).contains(reason), qPrintable(activityText(window)));
    QVERIFY(!acceptsConnection(port));
    QCOMPARE(readFileBytes(share.file(QStringLiteral("files.htm"))), filesPage); // rest skipped
}

// Only the exact text True checks the mark; lower-case true, False and a missing key leave it
// unchecked.
void TestStartup::autoUpdateMark_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("True") << QStringLiteral("True") << true;
    QTest::newRow("False") << QStringLiteral("False") << false;
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("other case") << QStringLiteral("true") << false;
}

void TestStartup::autoUpdateMark() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    Run run;
    TempFolder share;
    storeLaterRun(run.program, share);
    // A null row leaves AU out of the store.
    if (!stored.isNull())
        setSetting("AU", stored);
    // A check that runs asks a loopback port where nothing answers: it says nothing.
    run.startup.autoUpdate().setDirectoryServerAddress(QStringLiteral("127.0.0.1:") +
                                                       QString::number(freeTcpPort()));

    QCOMPARE(run.start(), LoadResult::Loaded);

    auto* mark = run.startup.mainWindow()->findChild<QAction*>(QStringLiteral("mAutoUpdate"));
    QVERIFY(mark);
    QVERIFY(mark->isCheckable());
    QCOMPARE(mark->isChecked(), checked);
}

void TestStartup::endAskedWhileStartingStopsThere_data() {
    QTest::addColumn<QString>("during");
    QTest::newRow("share folder dialog") << QStringLiteral("folder");
    QTest::newRow("address box, answered as it closed") << QStringLiteral("address box");
    QTest::newRow("invalid address box") << QStringLiteral("address");
    QTest::newRow("load error box") << QStringLiteral("error");
}

// The program asked to end while the start-up waits for the user: the start-up returns at once,
// asks and saves nothing more and shows no main window.
void TestStartup::endAskedWhileStartingStopsThere() {
    QFETCH(QString, during);
    Run run;
    TempFolder share;
    QTcpServer occupant;
    // Every row ends the run through requestEnd; the text passed in is ignored.
    const auto endNow = [&](const QString&) { run.startup.requestEnd(); };
    QStringList asked;
    // In the folder row only the help page is shown before the dialog ends the run, so asked is
    // just open, and no template is copied.
    if (during == QLatin1String("folder")) {
        run.windows.folders.enqueue(share.path());
        run.windows.onFolderDialog = [&] { endNow({}); };
        asked = QStringList{QStringLiteral("open")};
    } else {
        copyTemplates(run.program, share);
        setSetting("dir", share.path());
        // Any message box ends the run as it appears.
        run.ui.onNextMessage(endNow);
        if (during == QLatin1String("address box")) {
            run.ui.onNextInput(endNow);
            run.ui.queueInput(QStringLiteral("10.0.0.5"));
            asked = QStringList{QStringLiteral("input")};
        } else if (during == QLatin1String("address")) {
            // An empty address brings the invalid-address message, which ends the run.
            run.ui.queueInput(QString());
            asked = QStringList{QStringLiteral("input"), QStringLiteral("message")};
        } else {
            // A busy port brings the load-error message, which ends the run.
            setSetting("ip", QStringLiteral("10.0.0.5"));
            QVERIFY(occupant.listen(QHostAddress::Any, 0));
            setSetting("Port", QString::number(occupant.serverPort()));
            asked = QStringList{QStringLiteral("message")};
        }
    }
    // Taken after the row's settings are written, so only what the start-up writes would differ.
    const QVariantMap settingsBefore = allSettings();

    QCOMPARE(run.start(), LoadResult::Ended);

    QVERIFY(run.startup.endRequested());
    QVERIFY(run.ui.ending());
    QStringList kinds;
    for (const ScriptedInteraction::Shown& shown : run.ui.shown())
        kinds << shown.kind;
    // Kinds are compared in order, so nothing may be shown after the box that ended the run.
    QCOMPARE(kinds, asked);
    QCOMPARE(allSettings(), settingsBefore);
    QVERIFY(!run.startup.mainWindow()->isVisible());
    if (during == QLatin1String("folder"))
        QVERIFY(!QFileInfo::exists(share.file(QStringLiteral("index.htm")))); // no templates
}

void TestStartup::runEndsAfterItsLoopWithABoxOpen_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("File > Quit") << QStringLiteral("quit");
    QTest::newRow("termination signal") << QStringLiteral("signal");
}

// However the run is ended, a box open at that moment returns into the engine as it was; the
// engine is torn down only after the application's loop has returned, with every log line
// written and no setting touched.
void TestStartup::runEndsAfterItsLoopWithABoxOpen() {
    QFETCH(QString, how);
    Run run;
    TempFolder share;
    const quint16 port = storeLaterRun(run.program, share);
    QCOMPARE(run.start(), LoadResult::Loaded);
    const QVariantMap settingsBefore = allSettings(); // the load sequence writes some
    TerminationSignals termination;                   // wired as the program wires it
    connect(&termination, &TerminationSignals::received, &run.startup, &ServerStartup::requestEnd);
    frmMain* window = run.startup.mainWindow();
    ServerEngine& engine = run.startup.engine();

    bool engineIntactAfterBox = false;
    // Queued on the window, this runs inside exec: it opens a nested loop for the box, and a
    // second timer inside that loop ends the run in the chosen way.
    QTimer::singleShot(0, window, [&] {
        QEventLoop box; // a box the user left open
        QTimer::singleShot(0, &box, [&] {
            if (how == QLatin1String("close"))
                window->close();
            else if (how == QLatin1String("quit"))
                window->findChild<QAction*>(QStringLiteral("mQuit_File"))->trigger();
            else
                ::raise(SIGTERM);
        });
        // When box.exec returns, the engine must still work: a pool with 50 slots, a listening
        // socket and a log line written.
        box.exec();
        engineIntactAfterBox = engine.pool() && engine.pool()->slotCount() == 50 &&
                               engine.listener().state() == EventSocket::State::Listening &&
                               engine.logs().writeServerLine("after the box");
    });
    QTimer stuck; // ends the loop should the request to end never come
    stuck.callOnTimeout([] { QCoreApplication::exit(1); });
    stuck.start(20000);
    // exec must return 0 rather than the stuck timer's 1.
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(run.startup.endRequested());
    QVERIFY(engineIntactAfterBox);
    QVERIFY(engine.logs().isOpen()); // nothing torn down yet

    // Only shutdown closes the logs; the line written after the box must end the server log with
    // CRLF, and the port must no longer accept.
    run.startup.shutdown();
    QVERIFY(!engine.logs().isOpen());
    QVERIFY(readFileBytes(run.program.file(QStringLiteral("serverlog.dat")))
                .endsWith("after the box\r\n"));
    QVERIFY(!acceptsConnection(port));
    QCOMPARE(allSettings(), settingsBefore); // nothing written at shutdown
}

void TestStartup::menuItemStopsAskingOnceTheRunEnds_data() {
    QTest::addColumn<QString>("item");
    QTest::newRow("Set IP Address") << QStringLiteral("mIPAddress");
    QTest::newRow("Enter Value") << QStringLiteral("mHCEnterValue");
}

// The run ended while a menu item's input box is open: every box returns at once from then on,
// unanswered, so an item that asks again until it gets an answer stops after that box and
// changes nothing.
void TestStartup::menuItemStopsAskingOnceTheRunEnds() {
    QFETCH(QString, item);
    Run run;
    TempFolder share;
    storeLaterRun(run.program, share);
    QCOMPARE(run.start(), LoadResult::Loaded);
    ServerEngine& engine = run.startup.engine();
    // The hit counter's enabled state is toggled and its count set to 7, so the Enter Value row
    // has a count that must not change.
    run.startup.parts().content.hitCounter().toggleEnabled();
    engine.counters().setHitCount(7);
    // Settings and page contents are taken before the item is triggered, to compare after it.
    const QVariantMap settingsBefore = allSettings();
    const QByteArray index = readFileBytes(share.file(QStringLiteral("index.htm")));
    const QByteArray files = readFileBytes(share.file(QStringLiteral("files.htm")));
    frmMain* window = run.startup.mainWindow();
    // Closing the main window while the first input box is open ends the run.
    run.ui.onNextInput([&](const QString&) { window->close(); });

    window->findChild<QAction*>(item)->trigger();

    QVERIFY(run.startup.endRequested());
    // Exactly one input box, and no question or message after it.
    QCOMPARE(run.ui.texts(QStringLiteral("input")).size(), 1);
    QVERIFY(run.ui.texts(QStringLiteral("question")).isEmpty());
    QVERIFY2(run.ui.messages().isEmpty(), qPrintable(run.ui.messages().join(QLatin1Char('|'))));
    QCOMPARE(engine.share().localIP(), QStringLiteral("10.0.0.5"));
    QCOMPARE(engine.counters().hitCount(), qint64(7));
    // The count store is flushed before the settings are compared, so a pending count write would
    // show in the snapshot.
    run.startup.parts().content.hitCounter().countStore().flush();
    QCOMPARE(allSettings(), settingsBefore);
    QCOMPARE(readFileBytes(share.file(QStringLiteral("index.htm"))), index);
    QCOMPARE(readFileBytes(share.file(QStringLiteral("files.htm"))), files);
}

TAVLO_TEST_MAIN(TestStartup)
#include "test_startup.moc"
