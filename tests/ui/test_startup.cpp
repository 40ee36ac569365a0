// The server program's start-up as a user meets it, with scripted windows and answers:
// first run, later runs, load errors, the auto-update mark and the shutdown.
#include "ScriptedInteraction.h"
#include "ScriptedStartupWindows.h"
#include "TestEnvironment.h"
#include "core/LoadSequence.h"
#include "core/ProgramVersion.h"
#include "ui/ServerStartup.h"
#include "ui/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
const QStringList kTemplates{
    QStringLiteral("files.htm"),    QStringLiteral("files_blank.htm"), QStringLiteral("index.htm"),
    QStringLiteral("notfound.htm"), QStringLiteral("full.htm"),        QStringLiteral("help.htm"),
};

QString text(const char* s) {
    return QString::fromLatin1(s);
}

QString setting(const char* key) {
    return AppSettings().value(text(key));
}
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

QString labelText(frmMain* window, const char* name) {
    auto* label = window->findChild<QLabel*>(text(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(text(name));
}

QString activityText(frmMain* window) {
    return window->findChild<QPlainTextEdit*>(QStringLiteral("RichTextBox1"))->toPlainText();
}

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
    void init() { clearSettings(); }

    void firstRunDeclinedSavesNothing();
    void firstRunWalksThroughTheQuestions();
    void laterRunAsksNothing();
    void loadErrorShowsMessage_data();
    void loadErrorShowsMessage();
    void autoUpdateMark_data();
    void autoUpdateMark();
    void closingRunsShutdown_data();
    void closingRunsShutdown();
};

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
    run.windows.folders.enqueue(share.file(QStringLiteral("no such folder")));
    run.windows.folders.enqueue(share.path());
    QStringList openedBeforeDialog;
    run.windows.onFolderDialog = [&] { openedBeforeDialog = run.ui.texts(QStringLiteral("open")); };
    run.ui.queueInput(QString());
    run.ui.queueInput(QStringLiteral("10.0.0.5"));

    QCOMPARE(run.start(), LoadResult::Loaded);

    QCOMPARE(run.windows.calls, (QStringList{QStringLiteral("licence"), QStringLiteral("folder"),
                                             QStringLiteral("folder")}));
    QCOMPARE(openedBeforeDialog, QStringList{run.program.file(QStringLiteral("help.htm"))});
    QCOMPARE(run.ui.messages(),
             (QStringList{text(LoadTexts::FolderNotFound), text(LoadTexts::InvalidIP)}));
    QCOMPARE(run.ui.texts(QStringLiteral("input")),
             (QStringList{text(LoadTexts::EnterIP), text(LoadTexts::EnterIP)}));
    QCOMPARE(run.ui.unexpectedCalls(), 0);

    QCOMPARE(setting("dir"), share.path());
    QCOMPARE(setting("ip"), QStringLiteral("10.0.0.5"));
    for (const QString& name : kTemplates)
        QVERIFY2(QFileInfo::exists(share.file(name)), qPrintable(name));
    for (const char* name : {"files_blank.htm", "notfound.htm", "full.htm", "help.htm"})
        QCOMPARE(readFileBytes(share.file(text(name))),
                 readFileBytes(run.program.file(text(name))));

    frmMain* window = run.startup.mainWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(labelText(window, "Label6"), share.path());
    QCOMPARE(labelText(window, "Label4"), QStringLiteral("10.0.0.5"));
    QVERIFY(acceptsConnection(port));
    QVERIFY(QFileInfo::exists(run.program.file(QStringLiteral("serverlog.dat"))));
    QVERIFY(QFileInfo::exists(run.program.file(QStringLiteral("downloadlog.dat"))));
}

void TestStartup::laterRunAsksNothing() {
    Run run;
    TempFolder share;
    copyTemplates(run.program, share);
    const quint16 port = freeTcpPort();
    setSetting("dir", share.path());
    setSetting("ip", QStringLiteral("192.168.7.7:8080"));
    setSetting("Port", QString::number(port));

    QCOMPARE(run.start(), LoadResult::Loaded);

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
    QVERIFY(run.startup.engine().listener().state() != EventSocket::Listening);
    if (portBusy)
        QVERIFY2(activityText(window).contains(QStringLiteral("port ") + portText),
                 qPrintable(activityText(window)));
}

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
    copyTemplates(run.program, share);
    setSetting("dir", share.path());
    setSetting("ip", QStringLiteral("10.0.0.5"));
    setSetting("Port", QString::number(freeTcpPort()));
    if (!stored.isNull())
        setSetting("AU", stored);

    QCOMPARE(run.start(), LoadResult::Loaded);

    auto* mark = run.startup.mainWindow()->findChild<QAction*>(QStringLiteral("mAutoUpdate"));
    QVERIFY(mark);
    QVERIFY(mark->isCheckable());
    QCOMPARE(mark->isChecked(), checked);
}

void TestStartup::closingRunsShutdown_data() {
    QTest::addColumn<bool>("viaMenu");
    QTest::newRow("File > Quit") << true;
    QTest::newRow("close box") << false;
}

void TestStartup::closingRunsShutdown() {
    QFETCH(bool, viaMenu);
    Run run;
    TempFolder share;
    copyTemplates(run.program, share);
    const quint16 port = freeTcpPort();
    setSetting("dir", share.path());
    setSetting("ip", QStringLiteral("10.0.0.5"));
    setSetting("Port", QString::number(port));
    QCOMPARE(run.start(), LoadResult::Loaded);
    const QVariantMap settingsBefore = allSettings(); // the load sequence writes some
    QVERIFY(run.startup.engine().logs().writeServerLine("last line"));
    QSignalSpy finished(&run.startup, &ServerStartup::finished);

    frmMain* window = run.startup.mainWindow();
    if (viaMenu)
        window->findChild<QAction*>(QStringLiteral("mQuit_File"))->trigger();
    else
        window->close();

    QCOMPARE(finished.count(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY(!run.startup.engine().logs().isOpen());
    QVERIFY(
        readFileBytes(run.program.file(QStringLiteral("serverlog.dat"))).endsWith("last line\r\n"));
    QVERIFY(!acceptsConnection(port));
    QCOMPARE(allSettings(), settingsBefore); // nothing written at shutdown
}

TAVLO_TEST_MAIN(TestStartup)
#include "test_startup.moc"
