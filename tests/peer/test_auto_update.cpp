// The update check at start-up against the shipped directory server publishing a release signed
// with a key pair made here, and the "Auto Update" menu item.
#include "../ui/ScriptedStartupWindows.h"
#include "AppSettings.h"
#include "AutoUpdate.h"
#include "AutoUpdateItem.h"
#include "HttpFixtureServer.h"
#include "PublishingDirectory.h"
#include "ScriptedInteraction.h"
#include "ServerEngine.h"
#include "ServerStartup.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {
const QString kInstaller = QStringLiteral("tavlowebserverupdate.exe");
const QByteArray kStaleInstaller = "#!/bin/sh\necho left from an earlier update\n";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// Runs the release script; true when it succeeded.
bool signRelease(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TAVLO_SIGN_RELEASE_SCRIPT), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool isExecutable(const QString& path) {
    return QFile::permissions(path) & QFile::ExeOwner;
}

bool acceptsConnection(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// A later run that asks nothing: a share folder with the templates, an address, a free port.
quint16 storeLaterRun(const TempProgramFolder& program, const TempFolder& share) {
    for (const char* name :
         {"files.htm", "files_blank.htm", "index.htm", "notfound.htm", "full.htm", "help.htm"})
        QFile::copy(program.file(text(name)), share.file(text(name)));
    const quint16 port = freeTcpPort();
    AppSettings settings;
    settings.setValue(QStringLiteral("dir"), share.path());
    settings.setValue(QStringLiteral("ip"), QStringLiteral("10.0.0.5"));
    settings.setValue(QStringLiteral("Port"), QString::number(port));
    return port;
}
} // namespace

class TestAutoUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { clearSettings(); }
    void cleanup();
    void checkAtStart_data();
    void checkAtStart();
    void installedCopyLeavesTheUpdateToThePackageManager_data();
    void installedCopyLeavesTheUpdateToThePackageManager();
    void menuItem_data();
    void menuItem();

private:
    TempFolder keys_;
    QString key(const QString& owner, const char* file) const {
        return keys_.file(owner + QLatin1Char('/') + text(file));
    }
};

void TestAutoUpdate::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false); // as the program
    for (const QString& owner : {QStringLiteral("project"), QStringLiteral("stranger")})
        QVERIFY(signRelease({QStringLiteral("keygen"), keys_.file(owner)}));
}

void TestAutoUpdate::cleanup() {
    // An end asked outside the application's loop leaves later loops returning at once until
    // that loop has run: it runs once here, so the next case starts afresh.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
}

void TestAutoUpdate::checkAtStart_data() {
    QTest::addColumn<bool>("switchedOn");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("build");    // published; "own": the running program's
    QTest::addColumn<QString>("signedBy"); // key pair the release is signed with
    QTest::addColumn<bool>("signaturePublished");
    QTest::addColumn<bool>("keyInstalled");
    QTest::addColumn<QByteArray>("interpreter"); // of the installer script
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message"); // the one message box; empty: none
    QTest::addColumn<bool>("installerRuns");

    const QString newer = QStringLiteral("9.9.9");
    const QString project = QStringLiteral("project");
    const QByteArray sh = "/bin/sh";
    const QString couldNot = text(UpdateTexts::CouldNotUpdate);
    QTest::newRow("signed newer build, Yes") << true << true << newer << project << true << true
                                             << sh << true << true << QString() << true;
    QTest::newRow("signed newer build, No") << true << true << newer << project << true << true
                                            << sh << false << true << QString() << false;
    QTest::newRow("signed by a stranger")
        << true << true << newer << QStringLiteral("stranger") << true << true << sh << true << true
        << couldNot << false;
    QTest::newRow("no signature published") << true << true << newer << project << false << true
                                            << sh << true << true << couldNot << false;
    QTest::newRow("no key beside the program") << true << true << newer << project << true << false
                                               << sh << true << true << couldNot << false;
    QTest::newRow("installer cannot be started")
        << true << true << newer << project << true << true
        << QByteArray("/nonexistent/interpreter") << true << true << text(UpdateTexts::NoConnection)
        << false;
    QTest::newRow("same build") << true << true << QStringLiteral("own") << project << true << true
                                << sh << true << false << QString() << false;
    QTest::newRow("directory not answering") << true << false << newer << project << true << true
                                             << sh << true << false << QString() << false;
    QTest::newRow("switched off") << false << true << newer << project << true << true << sh << true
                                  << false << QString() << false;
}

// Whatever the check finds, start-up goes on to listen, unless a verified installer was started:
// then the program ends at once, before its logs and window open. Only a signed installer is
// ever made executable; one that is not started is left as the check found or fetched it.
void TestAutoUpdate::checkAtStart() {
    QFETCH(bool, switchedOn);
    QFETCH(bool, reachable);
    QFETCH(QString, build);
    QFETCH(QString, signedBy);
    QFETCH(bool, signaturePublished);
    QFETCH(bool, keyInstalled);
    QFETCH(QByteArray, interpreter);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    QFETCH(bool, installerRuns);

    // The release: an installer that notes the folder it was started in.
    TempFolder scratch;
    const QString ranIn = scratch.file(QStringLiteral("installer-ran-in.txt"));
    const QByteArray installer =
        "#!" + interpreter + "\npwd > '" + QFile::encodeName(ranIn) + "'\n";
    TempFolder release;
    QVERIFY(signRelease({QStringLiteral("sign"), key(signedBy, "update-key.pem"),
                         scratch.write(QStringLiteral("installer"), installer),
                         build == QLatin1String("own") ? AutoUpdate::ownVersion() : build,
                         release.path()}));
    if (!signaturePublished)
        QVERIFY(QFile::remove(release.file(kInstaller + QStringLiteral(".sig"))));
    PublishingDirectory directory(release.path());
    QVERIFY(directory.start());

    TempProgramFolder program;
    ScriptedInteraction ui;
    ScriptedStartupWindows windows;
    ServerStartup startup(program.path(), ui, windows);
    TempFolder share;
    const quint16 port = storeLaterRun(program, share);
    AppSettings().setFlag(QStringLiteral("AU"), switchedOn);
    if (keyInstalled)
        QVERIFY(QFile::copy(key(QStringLiteral("project"), "update-key.pub"),
                            program.file(QStringLiteral("update-key.pub"))));
    const QString fetched = program.file(kInstaller);
    QFile stale(fetched);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(kStaleInstaller);
    stale.close();
    QVERIFY(stale.setPermissions(stale.permissions() | QFile::ExeOwner));
    startup.autoUpdate().setDirectoryServerAddress(reachable ? directory.address()
                                                             : QStringLiteral("127.0.0.1:") +
                                                                   QString::number(freeTcpPort()));
    if (asked)
        ui.queueYesNo(yes);

    const LoadResult result = startup.start(0);

    QCOMPARE(ui.texts(QStringLiteral("question")),
             asked ? QStringList{text(UpdateTexts::Offer)} : QStringList());
    QCOMPARE(ui.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(ui.unexpectedCalls(), 0);
    QCOMPARE(QFileInfo::exists(program.file(QStringLiteral("update.htm"))),
             switchedOn && reachable);
    const bool installerFetched = asked && yes;
    QCOMPARE(readFileBytes(fetched), installerFetched ? installer : kStaleInstaller);
    QCOMPARE(QFileInfo::exists(fetched + QStringLiteral(".sig")),
             installerFetched && signaturePublished);
    if (installerRuns) {
        QCOMPARE(result, LoadResult::Updating);
        QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(ranIn).trimmed(),
                                  QFile::encodeName(QDir(program.path()).canonicalPath()), 10000);
        QVERIFY(isExecutable(fetched));
        QVERIFY(!startup.mainWindow());
        QVERIFY(!QFileInfo::exists(program.file(QStringLiteral("serverlog.dat"))));
        QVERIFY(!QFileInfo::exists(program.file(QStringLiteral("downloadlog.dat"))));
    } else {
        QCOMPARE(result, LoadResult::Loaded);
        QVERIFY(acceptsConnection(port));
        QVERIFY(!QFileInfo::exists(ranIn));
        if (installerFetched && message == text(UpdateTexts::CouldNotUpdate))
            QVERIFY(!isExecutable(fetched));
        if (!installerFetched)
            QVERIFY(isExecutable(fetched)); // not touched
    }
}

void TestAutoUpdate::installedCopyLeavesTheUpdateToThePackageManager_data() {
    QTest::addColumn<bool>("installed"); // the program folder cannot be written
    QTest::addColumn<QString>("build");  // announced by the directory
    QTest::newRow("installed, newer build") << true << QStringLiteral("9.0.102");
    QTest::newRow("installed, same build") << true << AutoUpdate::ownVersion();
    QTest::newRow("portable, newer build") << false << QStringLiteral("9.0.102");
}

// An installed copy only says, in one box, that a newer build exists and who installs it; it
// never asks for the installer or its signature. A portable copy still offers the update.
void TestAutoUpdate::installedCopyLeavesTheUpdateToThePackageManager() {
    QFETCH(bool, installed);
    QFETCH(QString, build);
    HttpFixtureServer directory;
    const QByteArray page = "<p>Tavlo WebServer - Build " + build.toLatin1() + "</p>\r\n";
    directory.setBody(QStringLiteral("/index.htm"), page);
    directory.setBody(QStringLiteral("/") + kInstaller, "#!/bin/sh\n");
    directory.setBody(QStringLiteral("/") + kInstaller + QStringLiteral(".sig"), "signature");
    TempProgramFolder program;
    TempFolder user;
    const ProgramFolders folders = ProgramFolders::decide(program.path(), !installed, user.path());
    ScriptedInteraction ui;
    AutoUpdate update(folders, ui);
    update.setDirectoryServerAddress(directory.address());
    const bool newer = build != AutoUpdate::ownVersion();
    if (newer && !installed)
        ui.queueYesNo(false);

    QCOMPARE(update.run(), AutoUpdate::Outcome::Continue);

    QCOMPARE(directory.requests(), QList<QString>{QStringLiteral("/index.htm")});
    QCOMPARE(readFileBytes(folders.written(QStringLiteral("update.htm"))), page);
    QCOMPARE(ui.messages(), newer && installed
                                ? QStringList{QStringLiteral(
                                      "A newer version (Build 9.0.102) is available. Install "
                                      "it with your package manager (apt).")}
                                : QStringList());
    QCOMPARE(ui.texts(QStringLiteral("question")),
             newer && !installed ? QStringList{text(UpdateTexts::Offer)} : QStringList());
    QCOMPARE(ui.unexpectedCalls(), 0);
    QVERIFY(!QFileInfo::exists(folders.written(kInstaller)));
    QVERIFY(!QFileInfo::exists(program.file(kInstaller)));
}

void TestAutoUpdate::menuItem_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("True") << QStringLiteral("True") << true;
    QTest::newRow("False") << QStringLiteral("False") << false;
}

// The mark shows the stored setting; each choice moves it, says what it means and stores it.
// Setting the mark from code says and stores nothing.
void TestAutoUpdate::menuItem() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    if (!stored.isNull())
        AppSettings().setValue(QStringLiteral("AU"), stored);
    ScriptedInteraction ui;
    AppSettings settings;
    QAction action(QStringLiteral("Auto Update"));
    QAction* item = &action;
    WireAutoUpdateItem(item, settings, ui);

    QVERIFY(item->isCheckable());
    QCOMPARE(item->isChecked(), checked);
    item->setChecked(!checked);
    item->setChecked(checked);
    QVERIFY(ui.shown().isEmpty());
    QCOMPARE(AppSettings().value(QStringLiteral("AU")), stored.isNull() ? QString() : stored);

    QStringList said;
    for (bool on : {!checked, checked}) {
        item->trigger();
        QCOMPARE(item->isChecked(), on);
        said << text(on ? UpdateTexts::Enabled : UpdateTexts::Disabled);
        QCOMPARE(ui.messages(), said);
        QCOMPARE(AppSettings().value(QStringLiteral("AU")),
                 on ? QStringLiteral("True") : QStringLiteral("False"));
    }
}

TAVLO_TEST_MAIN(TestAutoUpdate)
#include "test_auto_update.moc"
