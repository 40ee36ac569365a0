#include "DirectoryProcess.h"
#include "EntryLines.h"
#include "HealthChecks.h"
#include "HttpFixtureServer.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "RequestLog.h"
#include "SqliteServerStore.h"
#include "TestClock.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
QByteArray getRequest(const QByteArray& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

QStringList entriesOf(const QByteArray& page) {
    QStringList addresses;
    for (const QByteArray& line : page.split('\n')) {
        if (IsListEntryLine(line))
            addresses.append(ExtractServerAddress(line).value_or(QString()));
    }
    return addresses;
}

int descriptorsOf(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

qint64 residentKiBOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// Asks the directory to list 127.0.0.1:port for every port from first on, `parallel` requests
// at a time, each on its own connection; returns how many got an answer.
int askToList(quint16 directoryPort, int first, int count, int parallel) {
    int next = 0;
    int answered = 0;
    int open = 0;
    QEventLoop loop;
    std::function<void()> launch = [&] {
        while (open < parallel && next < count) {
            const int port = first + next++;
            auto* socket = new QTcpSocket(&loop);
            auto* reply = new QByteArray;
            ++open;
            QObject::connect(socket, &QTcpSocket::connected, socket, [socket, port] {
                socket->write(getRequest("/add.htm?port=" + QByteArray::number(port)));
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket, reply] { *reply += socket->readAll(); });
            const auto ended = [&, socket, reply] {
                if (reply->startsWith("HTTP/1.1 "))
                    ++answered;
                delete reply;
                socket->disconnect();
                socket->deleteLater();
                --open;
                if (open == 0 && next == count)
                    loop.quit();
                else
                    launch();
            };
            QObject::connect(socket, &QTcpSocket::disconnected, socket, ended);
            QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                             [socket, ended](QAbstractSocket::SocketError error) {
                                 if (error != QAbstractSocket::RemoteHostClosedError)
                                     ended();
                             });
            socket->connectToHost(QHostAddress::LocalHost, directoryPort);
        }
    };
    launch();
    QTimer::singleShot(180000, &loop, &QEventLoop::quit); // bounded, whatever happens
    loop.exec();
    return answered;
}

// Takes every descriptor this process may still open until released; the limit is lowered to
// the descriptors in use, so nothing new can be opened meanwhile.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const QString& name :
             QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System))
            highest = qMax(highest, name.toInt());
        rlimit lowered = saved_;
        lowered.rlim_cur = rlim_t(highest + 1);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held_.append(fd); // the gaps below the limit
    }
    ~DescriptorsTaken() {
        for (const int fd : held_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    QList<int> held_;
};
} // namespace

// How the directory tests servers: each test on its own connection, closed when it ends; a
// bounded number at once; an address asked for again at once answered from its last test; and
// a test this side could not make never counted against the server.
class TestDirectoryProbes : public QObject {
    Q_OBJECT

private slots:
    void floodOfDistinctAddsLeavesNothingBehind() {
        TempFolder data;
        HttpFixtureServer live;
        live.setBody(QStringLiteral("/files.htm"), "<html></html>");
        DirectoryProcess directory(data.path(), QStringLiteral("127.0.0.1"));
        // Freed memory goes back at once, so the resident size shows what is still held.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("ASAN_OPTIONS"),
            QStringLiteral("quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
        directory.setEnvironment(environment);
        QVERIFY(directory.start());
        const auto add = [&](quint16 port) {
            return parseReply(rawExchange(directory.port(),
                                          getRequest("/add.htm?port=" + QByteArray::number(port))));
        };
        QCOMPARE(add(live.port()).status, 200);
        const qint64 pid = directory.processId();
        // Warm up: the first requests allocate what every later one reuses.
        QCOMPARE(askToList(directory.port(), 20000, 200, 16), 200);
        QTest::qWait(1500);
        const int descriptorsBefore = descriptorsOf(pid);
        const qint64 residentBefore = residentKiBOf(pid);

        QCOMPARE(askToList(directory.port(), 30000, 10000, 16), 10000);

        QTRY_VERIFY_WITH_TIMEOUT(descriptorsOf(pid) < 100, 10000);
        const qint64 grown = residentKiBOf(pid) - residentBefore;
        qInfo("descriptors %d before, %d after; resident memory grew by %lld KiB",
              descriptorsBefore, descriptorsOf(pid), grown);
        QVERIFY2(grown < 10 * 1024, qPrintable(QString::number(grown)));
        // (Another program on one of the ports asked for may have answered and been listed.)
        QVERIFY(entriesOf(parseReply(rawExchange(directory.port(), getRequest("/list.htm"))).body)
                    .contains(live.address()));
        QVERIFY(readFileBytes(data.file(QStringLiteral("list.htm")))
                    .contains(live.address().toLatin1()));
        QVERIFY(!directory.output().contains(QByteArray("dropped " + live.address().toLatin1())));
        QCOMPARE(directory.stop(SIGTERM), 0);
    }

    void addressAskedAgainAtOnceIsNotTestedAgain() {
        TempFolder data;
        HttpFixtureServer dead; // 404 to everything
        DirectoryProcess directory(data.path(), QStringLiteral("127.0.0.1"));
        QVERIFY(directory.start());
        const QByteArray add = getRequest("/add.htm?port=" + QByteArray::number(dead.port()));
        for (int i = 0; i < 3; ++i) {
            const HttpReplyParts reply = parseReply(rawExchange(directory.port(), add));
            QCOMPARE(reply.status, 502);
            QVERIFY(reply.body.contains("status 404"));
        }
        QCOMPARE(dead.requests().size(), 1);
        QCOMPARE(directory.stop(SIGTERM), 0);
    }

    // Before: the tests failed for want of a descriptor here and the server was dropped.
    void testsThatCouldNotBeMadeHereDoNotCount() {
        TestClock clock;
        HttpFixtureServer live;
        live.setBody(QStringLiteral("/files.htm"), "<html></html>");
        std::FILE* logFile = std::tmpfile();
        QVERIFY(logFile);
        const auto logged = [logFile] {
            QByteArray text(64 * 1024, '\0');
            const ssize_t read = ::pread(fileno(logFile), text.data(), size_t(text.size()), 0);
            text.truncate(read > 0 ? qsizetype(read) : 0);
            return text;
        };
        RequestLog log(logFile);
        TempFolder data;
        SqliteServerStore store(data.file(QStringLiteral("servers.db")), {}, QStringLiteral("n"));
        QVERIFY(store.open());
        QCOMPARE(store.add(live.address(), 0, 0), ServerStore::Added::Added);
        HealthChecks checks(store, log, 1);
        // A first round that passes (which also lets the sanitizers learn the types they
        // check: their check needs a descriptor of its own the first time).
        checks.start();
        QTRY_COMPARE_WITH_TIMEOUT(live.requests().size(), 1, 5000);
        const auto firstRecorded = [&] {
            ServerStore::Counts counts;
            return store.counts(0, &counts) && counts.oldestDue > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(firstRecorded(), 5000);
        // Each later round comes once the claim of the one before has run out.
        const auto nextRound = [&] { clock.advance(HealthChecks::HoldMs + 1000); };
        const QByteArray notMade = "could not test " + live.address().toLatin1();
        {
            DescriptorsTaken taken;
            for (int round = 1; round <= 3; ++round) { // each failing here
                nextRound();
                QTRY_COMPARE(logged().count(notMade), round);
            }
        }
        QVERIFY(store.contains(live.address()));
        // Tested again once the claim of the last test that could not be made has run out.
        nextRound();
        QTRY_COMPARE(live.requests().size(), 2);
        QVERIFY(store.contains(live.address()));

        const QByteArray text = logged();
        std::fclose(logFile);
        QVERIFY(text.contains("not counted against it"));
        QVERIFY2(!text.contains("dropped"), text.constData());
    }
};

TAVLO_TEST_MAIN_CORE(TestDirectoryProbes)
#include "test_directory_probes.moc"
