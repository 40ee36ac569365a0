// The built program started as a user would: splash, then listening on its port with both
// logs in its program folder, and a clean end when the session asks it to terminate.
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

namespace {
const char* const kTemplates[] = {"files.htm",    "files_blank.htm", "index.htm",
                                  "notfound.htm", "full.htm",        "help.htm"};

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}
} // namespace

class TestProgramRun : public QObject {
    Q_OBJECT
private slots:
    void startsListensAndEndsOnSignal_data();
    void startsListensAndEndsOnSignal();
};

void TestProgramRun::startsListensAndEndsOnSignal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestProgramRun::startsListensAndEndsOnSignal() {
    QFETCH(int, signalNumber);
    TempProgramFolder program;
    const QString built = QStringLiteral(TAVLO_PROGRAM);
    const QString executable = program.file(QFileInfo(built).fileName());
    QVERIFY(QFile::copy(built, executable));
    QVERIFY(QFile::setPermissions(executable, QFile::permissions(built)));

    TempFolder share;
    for (const char* name : kTemplates)
        QVERIFY(QFile::copy(program.file(QLatin1String(name)), share.file(QLatin1String(name))));
    TempFolder config;
    const quint16 port = freeTcpPort();
    const QByteArray portText = QByteArray::number(port);
    config.write(QStringLiteral("Tavlo_WebServer/Tavlo_WebServer.conf"),
                 "[Startup]\ndir=" + QFile::encodeName(share.path()) +
                     "\nip=127.0.0.1:" + portText + "\nPort=" + portText + "\n");

    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("HOME"), config.path());
    server.setProcessEnvironment(environment);
    server.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    server.start(executable, {});
    QVERIFY(server.waitForStarted(10000));

    bool listening = false;
    while (!listening && clock.elapsed() < 60000 && server.state() == QProcess::Running) {
        listening = accepts(port);
        if (!listening)
            QTest::qWait(200);
    }
    QVERIFY2(listening, server.readAll().constData());
    QVERIFY(clock.elapsed() >= 5000); // the splash stands first
    QVERIFY(QFileInfo::exists(program.file(QStringLiteral("serverlog.dat"))));
    QVERIFY(QFileInfo::exists(program.file(QStringLiteral("downloadlog.dat"))));

    QCOMPARE(::kill(pid_t(server.processId()), signalNumber), 0);
    QVERIFY(server.waitForFinished(20000));
    const QByteArray output = server.readAll();
    QVERIFY2(server.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(server.exitCode() == 0, output.constData());
    QVERIFY(!accepts(port));
}

TAVLO_TEST_MAIN_CORE(TestProgramRun)
#include "test_program_run.moc"
