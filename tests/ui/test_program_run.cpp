// The built programs started as a user would: splash, then listening on its port with both
// logs in its program folder, and a clean end when the session asks it to terminate, also after
// a load error or a notice. Without a screen, a first start says how to go on and ends; a load
// error and a notice go to standard error, where somebody can read them.
#include "TestEnvironment.h"
#include "TusStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace {
const char* const kTemplates[] = {"files.htm",    "files_blank.htm", "index.htm",
                                  "notfound.htm", "full.htm",        "help.htm"};

// A blocking loopback connection from `from` (any 127.x.y.z) to the port; -1 when it fails.
int connectFrom(const char* from, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server has closed the connection (it reads as ended), false while it is open.
bool endedByServer(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Connections waiting in the queue of the port's listening socket for the program to take them.
int waitingToBeTaken(quint16 port) {
    const QByteArray localPort =
        ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    int waiting = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file{QString::fromLatin1(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // local address, remote address, state (0A: listening), send:receive queue
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 4 && fields[3] == "0A" && fields[1].endsWith(localPort))
                waiting += fields[4].split(':').value(1).toInt(nullptr, 16);
        }
    }
    return waiting;
}

// True once the process has a handler of its own for the signal.
bool catches(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

// The port accepts as soon as it listens, while the load sequence still runs (and still writes
// settings); a request is only answered once the program has finished loading.
bool answers(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(500))
        return false;
    socket.write("GET / HTTP/1.1\r\n\r\n");
    return socket.waitForReadyRead(2000);
}

const QString kSettingsFile = QStringLiteral("Tavlo_WebServer/Tavlo_WebServer.conf");

// The built program in a temporary program folder, with settings that hold a share folder,
// an address and a free port, as after a first run.
struct InstalledProgram {
    TempProgramFolder program;
    TempFolder share;
    TempFolder config;
    TempFolder data;
    quint16 port = freeTcpPort();
    QProcess server;
    QElapsedTimer clock;
    QByteArray output; // of both channels, as far as read

    InstalledProgram() { server.setProcessChannelMode(QProcess::MergedChannels); }

    // `moreSettings`: further lines of the settings' [Startup] section.
    bool start(const QByteArray& moreSettings = {}) {
        for (const char* name : kTemplates)
            QFile::copy(program.file(QLatin1String(name)), share.file(QLatin1String(name)));
        writeSettings(settingsFor(share.path()) + moreSettings);
        return launch(QStringLiteral(TAVLO_PROGRAM));
    }

    // The lines a user writes for a server without a screen: folder, address with port, port.
    QByteArray settingsFor(const QString& folder) const {
        const QByteArray portText = QByteArray::number(port);
        return "[Startup]\ndir=" + QFile::encodeName(folder) + "\nip=127.0.0.1:" + portText +
               "\nPort=" + portText + "\n";
    }
    void writeSettings(const QByteArray& text) const { config.write(kSettingsFile, text); }

    // Starts a copy of the built program in the program folder, with nobody's settings, data
    // and home but the test's own.
    bool launch(const QString& built, const QString& platform = QStringLiteral("offscreen")) {
        const QString executable = program.file(QFileInfo(built).fileName());
        if (!QFileInfo::exists(executable) &&
            (!QFile::copy(built, executable) ||
             !QFile::setPermissions(executable, QFile::permissions(built))))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("HOME"), config.path());
        server.setProcessEnvironment(environment);
        output.clear();
        clock.start();
        server.start(executable, {});
        return server.waitForStarted(10000);
    }

    // Everything the program has written to its standard output and error so far.
    QByteArray said() {
        output += server.readAll();
        return output;
    }

    template <typename Condition> bool waitUntil(Condition condition) {
        bool met = false; // asked once a turn: a condition may send a request
        return QTest::qWaitFor(
                   [&] { return server.state() != QProcess::Running || (met = condition()); },
                   int(std::max<qint64>(0, 60000 - clock.elapsed()))) &&
               met;
    }
    bool waitUntilListening() {
        return waitUntil([this] { return answers(port); });
    }

    // Sends the signal; true when the program then ended normally with exit code 0.
    bool endsCleanlyOn(int signalNumber) {
        if (::kill(pid_t(server.processId()), signalNumber) != 0 || !server.waitForFinished(20000))
            return false;
        return server.exitStatus() == QProcess::NormalExit && server.exitCode() == 0;
    }

    QByteArray settingsFile() const { return readFileBytes(config.file(kSettingsFile)); }
};

// Every file under the folder, by its path there.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}
} // namespace

class TestProgramRun : public QObject {
    Q_OBJECT
private slots:
    void startsListensAndEndsOnSignal_data();
    void startsListensAndEndsOnSignal();
    void endsDuringSplash();
    void endsOnSignalAfterALoadErrorOrNotice_data();
    void endsOnSignalAfterALoadErrorOrNotice();
    void livesAtItsDescriptorLimit();
    void firstStartWithoutScreenSaysHowToGoOn_data();
    void firstStartWithoutScreenSaysHowToGoOn();
    void searchWithoutScreenSaysSo();
    void resumableUploadSurvivesKill();
};

void TestProgramRun::startsListensAndEndsOnSignal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestProgramRun::startsListensAndEndsOnSignal() {
    QFETCH(int, signalNumber);
    InstalledProgram run;
    QVERIFY(run.start());

    QVERIFY2(run.waitUntilListening(), run.said().constData());
    QVERIFY(run.clock.elapsed() >= 5000); // the splash stands first
    QVERIFY(QFileInfo::exists(run.program.file(QStringLiteral("serverlog.dat"))));
    QVERIFY(QFileInfo::exists(run.program.file(QStringLiteral("downloadlog.dat"))));
    const QByteArray settingsBefore = run.settingsFile();

    QVERIFY2(run.endsCleanlyOn(signalNumber), run.said().constData());
    QVERIFY(!accepts(run.port));
    QCOMPARE(run.settingsFile(), settingsBefore);
}

void TestProgramRun::endsDuringSplash() {
    InstalledProgram run;
    QVERIFY(run.start());
    QVERIFY2(run.waitUntil([&] { return catches(run.server.processId(), SIGTERM); }),
             run.said().constData());
    QVERIFY(!accepts(run.port)); // the splash stands before the port listens

    QVERIFY2(run.endsCleanlyOn(SIGTERM), run.said().constData());
    QVERIFY(run.clock.elapsed() < 5000); // it did not wait for the splash to end
}

void TestProgramRun::endsOnSignalAfterALoadErrorOrNotice_data() {
    QTest::addColumn<QString>("failure"); // "port", "folder", or none: a file is received
    QTest::newRow("port in use") << QStringLiteral("port");
    QTest::newRow("share folder missing") << QStringLiteral("folder");
    QTest::newRow("notice of a received file") << QString();
}

// No box waits where nobody sees it: the load error's text, with its cause, and the notice go to
// standard error, and the program goes on until it is asked to end.
void TestProgramRun::endsOnSignalAfterALoadErrorOrNotice() {
    QFETCH(QString, failure);
    InstalledProgram run;
    QTcpServer occupant; // the port taken: listening fails
    if (failure == QLatin1String("port"))
        QVERIFY(occupant.listen(QHostAddress::Any, run.port));
    const QString missing = run.share.file(QStringLiteral("gone"));
    if (failure == QLatin1String("folder")) {
        run.writeSettings(run.settingsFor(missing));
        QVERIFY(run.launch(QStringLiteral(TAVLO_PROGRAM)));
    } else {
        QVERIFY(run.start("Uploading=True\n"));
    }

    if (!failure.isEmpty()) {
        QVERIFY2(run.waitUntil([&] { return run.said().contains("error loading main form"); }),
                 run.said().constData());
        const QByteArray said = run.said();
        QVERIFY2(said.contains("Tavlo_WebServer: There was an error loading main form.\n"),
                 said.constData());
        QVERIFY2(said.contains(
                     failure == QLatin1String("port")
                         ? QByteArray("Could not listen on port " + QByteArray::number(run.port))
                         : QFile::encodeName(missing)),
                 said.constData());
        QVERIFY(!accepts(run.port) || failure == QLatin1String("port"));
    } else {
        QVERIFY2(run.waitUntilListening(), run.said().constData());
        // A whole upload in one chunk is answered with the notice "File received.".
        QTcpSocket sender;
        sender.connectToHost(QHostAddress::LocalHost, run.port);
        QVERIFY(sender.waitForConnected(2000));
        sender.write("UPLOAD FILE||note.txt||helloEND");
        QVERIFY(sender.waitForDisconnected(10000));
        QCOMPARE(sender.readAll(), QByteArray("BEGINTRANSFER"));
        QVERIFY2(
            run.waitUntil([&] { return run.said().contains("Tavlo_WebServer: File received.\n"); }),
            run.said().constData());
    }
    const QByteArray settingsBefore = run.settingsFile();

    QVERIFY2(run.endsCleanlyOn(SIGTERM), run.said().constData());
    QCOMPARE(run.settingsFile(), settingsBefore);
    if (failure.isEmpty())
        QCOMPARE(readFileBytes(run.share.file(QStringLiteral("note.txt"))), QByteArray("hello"));
}

// Started with 64 descriptors and offered 300 connections at once, the program takes what it
// has room for, closes the rest at once instead of leaving them waiting, keeps every log line
// and serves the next visitor within a second of the held connections closing.
void TestProgramRun::livesAtItsDescriptorLimit() {
    InstalledProgram run;
    run.server.setChildProcessModifier([] {
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    QVERIFY(run.start());
    QVERIFY2(run.waitUntilListening(), run.said().constData());

    std::vector<int> held;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectFrom("127.0.0.2", run.port);
        QVERIFY(fd >= 0);
        held.push_back(fd);
    }
    const auto stillOpen = [&] {
        qsizetype open = 0;
        for (int fd : held)
            open += !endedByServer(fd);
        return open;
    };
    // Nothing is left waiting: what the program had no room for is closed.
    QVERIFY2(run.waitUntil([&] { return waitingToBeTaken(run.port) == 0 && stillOpen() < 64; }),
             QByteArray::number(stillOpen()).constData());
    const qsizetype open = stillOpen();
    QVERIFY2(open > 0, QByteArray::number(open).constData());

    for (int fd : held)
        ::close(fd);
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    QByteArray answer;
    while (answer.isEmpty() && sinceClosed.elapsed() < 1000) {
        const int fd = connectFrom("127.0.0.3", run.port);
        QVERIFY(fd >= 0);
        const char request[] = "GET /?visitor HTTP/1.1\r\n\r\n";
        QVERIFY(::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) > 0);
        timeval wait{0, 300000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        for (qsizetype n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, n);
        ::close(fd);
    }
    const qint64 answeredAfter = sinceClosed.elapsed();
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), QByteArray::number(answeredAfter).constData());
    QCOMPARE(answer.right(9), QByteArray("</html>\r\n"));
    qInfo("visitor answered %lld ms after the held connections closed", answeredAfter);

    QVERIFY2(run.endsCleanlyOn(SIGTERM), run.said().constData());
    // Every connection that was taken, and only those, is in the log.
    const QByteArray log = readFileBytes(run.program.file(QStringLiteral("serverlog.dat")));
    QCOMPARE(log.count("127.0.0.2 Connected:"), open);
    QVERIFY(log.contains("127.0.0.3 Connected:\r\n\r\nGET /?visitor HTTP/1.1\r\n"));
}

void TestProgramRun::firstStartWithoutScreenSaysHowToGoOn_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("settings"); // [Startup] lines; empty: no settings file
    QTest::newRow("offscreen, no settings") << QStringLiteral("offscreen") << QByteArray();
    QTest::newRow("minimal, no settings") << QStringLiteral("minimal") << QByteArray();
    QTest::newRow("offscreen, no address")
        << QStringLiteral("offscreen") << QByteArray("dir=SHARE\n");
    QTest::newRow("offscreen, no share folder")
        << QStringLiteral("offscreen") << QByteArray("ip=127.0.0.1\nUploading=True\n");
}

// A first start that would ask for the licence, the folder or the address, where no window can
// be seen, says on standard error how to go on and ends at once with status 2, saving and
// showing nothing. Following what it says, the next start serves.
void TestProgramRun::firstStartWithoutScreenSaysHowToGoOn() {
    QFETCH(QString, platform);
    QFETCH(QByteArray, settings);
    InstalledProgram run;
    for (const char* name : kTemplates)
        QFile::copy(run.program.file(QLatin1String(name)), run.share.file(QLatin1String(name)));
    if (!settings.isEmpty())
        run.writeSettings("[Startup]\n" +
                          settings.replace("SHARE", QFile::encodeName(run.share.path())));
    const QByteArray settingsBefore = run.settingsFile();
    QStringList programFiles = filesUnder(run.program.path());
    programFiles << QLatin1Char('/') + QFileInfo(QStringLiteral(TAVLO_PROGRAM)).fileName();
    programFiles.sort();
    run.server.setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(run.launch(QStringLiteral(TAVLO_PROGRAM), platform));

    QVERIFY(run.server.waitForFinished(20000));
    const qint64 took = run.clock.elapsed();
    const QByteArray errors = run.server.readAllStandardError();
    QCOMPARE(run.server.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.server.exitCode() == 2, errors.constData());
    QVERIFY2(took < 5000, QByteArray::number(took).constData()); // no splash stood first
    const QString settingsPath = run.config.file(kSettingsFile);
    QVERIFY2(errors.contains(QByteArray(" " + QFile::encodeName(settingsPath) + " ")),
             errors.constData());
    for (const char* line : {"\n[Startup]\n", "\ndir=", "\nip=", "\nPort=", "Nothing was saved.\n"})
        QVERIFY2(errors.contains(line), line);
    for (const char* name : kTemplates)
        QVERIFY2(errors.contains(name), name);
    QVERIFY(errors.contains("eula.txt"));
    QCOMPARE(run.settingsFile(), settingsBefore);
    QCOMPARE(filesUnder(run.config.path()),
             settings.isEmpty() ? QStringList() : QStringList{QLatin1Char('/') + kSettingsFile});
    QCOMPARE(filesUnder(run.data.path()), QStringList());
    QCOMPARE(filesUnder(run.program.path()), programFiles);

    // Written as it says (a folder with the templates, the address, another port than 80), the
    // same program starts without a screen and serves the folder's home page.
    run.writeSettings(run.settingsFor(run.share.path()));
    run.server.setProcessChannelMode(QProcess::MergedChannels);
    QVERIFY(run.launch(QStringLiteral(TAVLO_PROGRAM), platform));
    QVERIFY2(run.waitUntilListening(), run.said().constData());
    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, run.port);
    QVERIFY(browser.waitForConnected(2000));
    browser.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (!answer.endsWith("</html>\r\n") && browser.waitForReadyRead(5000))
        answer += browser.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    QVERIFY2(answer.contains(readFileBytes(run.share.file(QStringLiteral("index.htm"))).left(40)),
             answer.constData());
    QVERIFY2(run.endsCleanlyOn(SIGTERM), run.said().constData());
}

// The search tool asks for its text in its window: where nobody can see that, it says so and ends.
void TestProgramRun::searchWithoutScreenSaysSo() {
    InstalledProgram run;
    run.server.setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(run.launch(QStringLiteral(TAVLO_SEARCH_PROGRAM)));
    QVERIFY(run.server.waitForFinished(20000));
    const QByteArray errors = run.server.readAllStandardError();
    QCOMPARE(run.server.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.server.exitCode() == 2, errors.constData());
    QVERIFY2(errors.contains("\nsearch: there is no screen") ||
                 errors.startsWith("search: there is no screen"),
             errors.constData());
    QVERIFY2(errors.contains("Start search on a desktop"), errors.constData());
    QCOMPARE(filesUnder(run.config.path()), QStringList());
    QCOMPARE(filesUnder(run.data.path()), QStringList());
}

TAVLO_TEST_MAIN_CORE(TestProgramRun)
#include "test_program_run.moc"

// A resumable upload under way when the program is killed (SIGKILL, nothing flushed): started
// again, the program reports only bytes that are on disk, and Debian's tus client finishes the
// upload from there; the file is whole, announced and listed once.
void TestProgramRun::resumableUploadSurvivesKill() {
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import tusclient")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        QSKIP("Debian's python3-tuspy is not installed");
    InstalledProgram run;
    QVERIFY(run.start("Uploading=True\nMaxUploadMB=4096\n"));
    QVERIFY(run.waitUntilListening());
    TempFolder source;
    const qint64 size = 200LL * 1024 * 1024 + 777;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 5);
    const QString file = source.write(QStringLiteral("video"), bytes);
    const QString script = QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/tus_client.py");
    const QString endpoint = QStringLiteral("http://127.0.0.1:%1/tus/").arg(run.port);
    const qint64 chunk = 8 << 20;
    const QString name = QStringLiteral("trip.mp4");

    QProcess client;
    client.start(python, {script, endpoint, file, name, QString::number(chunk)});
    QVERIFY(client.waitForStarted(10000));
    QString data;
    QVERIFY(run.waitUntil([&] {
        const QStringList found =
            QDir(run.share.path())
                .entryList({QLatin1String(TusFiles::Prefix) + QLatin1Char('*')},
                           QDir::Files | QDir::Hidden);
        for (const QString& f : found) {
            if (!f.endsWith(QLatin1String(TusFiles::InfoSuffix)) &&
                QFileInfo(run.share.file(f)).size() > 90LL * 1024 * 1024)
                data = f;
        }
        return !data.isEmpty();
    }));
    QCOMPARE(::kill(pid_t(run.server.processId()), SIGKILL), 0);
    QVERIFY(run.server.waitForFinished(10000));
    const qint64 onDisk = QFileInfo(run.share.file(data)).size();
    QVERIFY(client.waitForFinished(30000));
    QVERIFY(client.exitCode() != 0); // the server went away under it

    QVERIFY(run.launch(QStringLiteral(TAVLO_PROGRAM)));
    QVERIFY(run.waitUntilListening());
    const QByteArray id = data.mid(int(qstrlen(TusFiles::Prefix))).toLatin1();
    const std::optional<TusRecord> record = LoadTusRecord(run.share.path(), id);
    QVERIFY(record);
    QVERIFY(record->offset > 0 && record->offset <= onDisk);
    QCOMPARE(record->offset % chunk, 0);

    QProcess resume;
    resume.start(python, {script, endpoint, file, name, QString::number(chunk), QStringLiteral("-"),
                          endpoint + QLatin1String(id)});
    QVERIFY(resume.waitForStarted(10000));
    QVERIFY(run.waitUntil([&] { return resume.state() == QProcess::NotRunning; }));
    QVERIFY2(resume.exitCode() == 0, resume.readAllStandardError().constData());
    QCOMPARE(resume.readAllStandardOutput().trimmed().split('\n').value(1),
             QByteArray::number(size));
    QVERIFY(readFileBytes(run.share.file(name)) == bytes);
    QVERIFY(QDir(run.share.path())
                .entryList({QLatin1String(TusFiles::Prefix) + QLatin1Char('*')},
                           QDir::Files | QDir::Hidden)
                .isEmpty());
    QVERIFY(run.endsCleanlyOn(SIGTERM));
    const QByteArray log = readFileBytes(run.program.file(QStringLiteral("serverlog.dat")));
    QCOMPARE(log.count(" File Transfer Complete...trip.mp4"), 1);
    QCOMPARE(readFileBytes(run.share.file(QStringLiteral("files.htm"))).count("TRIP.MP4</a>"), 1);
}
