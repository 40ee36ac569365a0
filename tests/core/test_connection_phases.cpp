#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"

#include <QDir>
#include <QTcpSocket>
#include <QTest>

#include <cerrno>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace serving;

namespace {
// Deadlines short enough for a test; the phases are the same.
ConnectionDeadlines quick() {
    ConnectionDeadlines d;
    d.requestMs = 400;
    d.readerIdleMs = 400;
    d.uploadIdleMs = 400;
    d.lingerMs = 400;
    d.checkEveryMs = 50;
    return d;
}

// A plain blocking loopback socket that the test drives by hand.
int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the server has aborted the connection: sending on it fails. A connection that still
// lingers takes (and discards) what is sent.
bool wasAborted(int fd) {
    for (int i = 0; i < 2; ++i) {
        if (::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
            return errno == ECONNRESET || errno == EPIPE;
        QTest::qWait(20);
    }
    return false;
}

// The lowest descriptor number not in use: a limit of it leaves no descriptor to open.
int lowestFreeDescriptor() {
    const int fd = ::dup(0);
    ::close(fd);
    return fd;
}
} // namespace

// Every connection ends: each phase of a connection has a deadline, half-closing clients get
// their whole answer, closing connections are capped, and running out of descriptors pauses
// accepting instead of ending it.
class TestConnectionPhases : public QObject {
    Q_OBJECT

private slots:
    void halfClosingClientsGetTheWholeAnswer_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("fileSize"); // 0: the page
        QTest::newRow("page") << QByteArray(
                                     "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                              << 0;
        QTest::newRow("small download") << QByteArray("GET /f.zip HTTP/1.1\r\n\r\n") << 5000;
        QTest::newRow("large download")
            << QByteArray("GET /f.zip HTTP/1.1\r\n\r\n") << 24 * 1024 * 1024;
    }
    void halfClosingClientsGetTheWholeAnswer() {
        QFETCH(QByteArray, request);
        QFETCH(int, fileSize);
        Server server;
        const QByteArray file = bytesOfSize(fileSize);
        if (fileSize > 0)
            server.add(QStringLiteral("f.zip"), file);
        RawClient client(server.port,
                         QList<RawClient::Step>{RawClient::send(request), RawClient::halfClose()},
                         60000);
        const QByteArray reply = client.waitForReply();
        if (fileSize > 0)
            QVERIFY(parseReply(reply).body == file);
        else
            QCOMPARE(withoutDate(reply), pageAnswer(200, page("Home")));
        QVERIFY(client.closedByServer());
        QTRY_COMPARE(server.connectedSlots(), 0);
    }

    // A connection that never completes a request is closed once its time is up: saying
    // nothing, or an upload command whose name never closes.
    void connectionWithoutARequestIsClosedAtItsDeadline_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("unfinished command") << QByteArray("UPLOAD FILE||never-ends");
    }
    void connectionWithoutARequestIsClosedAtItsDeadline() {
        QFETCH(QByteArray, sent);
        Server server;
        server.pool().setDeadlines(quick());
        QList<RawClient::Step> steps;
        if (!sent.isEmpty())
            steps << RawClient::send(sent);
        steps << RawClient::hold();
        RawClient client(server.port, steps, 10000);
        QTRY_COMPARE(server.connectedSlots(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(client.finished(), 5000);
        QVERIFY(client.closedByServer());
        QCOMPARE(client.received(), QByteArray());
        QCOMPARE(server.connectedSlots(), 0);
    }

    void readerThatTakesNothingIsClosed() {
        Server server;
        server.pool().setDeadlines(quick());
        server.add(QStringLiteral("big.zip"), bytesOfSize(48 * 1024 * 1024));
        QTcpSocket peer;
        peer.setReadBufferSize(64 * 1024); // takes a little, then stops reading
        peer.connectToHost(QStringLiteral("127.0.0.1"), server.port);
        QVERIFY(peer.waitForConnected(5000));
        peer.write("GET /big.zip HTTP/1.1\r\n\r\n");
        QTRY_VERIFY(server.pool().connectionBytesSent(1) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.pool().slot(1)->state(), EventSocket::State::Closed, 5000);
        QCOMPARE(server.pool().connectionBytesSent(1), qint64(0));
        // A reader that keeps taking is not cut off: the same download arrives whole.
        ConnectionDeadlines slower = quick();
        slower.readerIdleMs = 3000;
        server.pool().setDeadlines(slower);
        RawClient whole(server.port, "GET /big.zip HTTP/1.1\r\n\r\n", 60000);
        QCOMPARE(parseReply(whole.waitForReply()).body.size(), 48 * 1024 * 1024);
    }

    void silentUploadEndsAsAnInterruptedUpload() {
        Server server;
        server.pool().setDeadlines(quick());
        server.engine->uploadPolicy().setUploadingAllowed(true);
        RawClient quiet(server.port,
                        QList<RawClient::Step>{RawClient::send("UPLOAD FILE||quiet.zip||"),
                                               RawClient::expect("BEGINTRANSFER"),
                                               RawClient::send("some bytes"), RawClient::hold()},
                        10000);
        QTRY_VERIFY(server.pool().uploads().state().receiving);
        QTRY_VERIFY_WITH_TIMEOUT(quiet.finished(), 5000);
        QVERIFY(quiet.closedByServer());
        QVERIFY(!server.pool().uploads().state().receiving);
        const QStringList left =
            QDir(server.share.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(!left.join(QLatin1Char(' ')).contains(QLatin1String("quiet")),
                 qPrintable(left.join(QLatin1Char(' '))));
        // The next upload goes through.
        RawClient next(server.port,
                       QList<RawClient::Step>{RawClient::send("UPLOAD FILE||next.zip||"),
                                              RawClient::expect("BEGINTRANSFER"),
                                              RawClient::send("payloadEND")},
                       10000);
        next.waitForReply();
        QTRY_COMPARE(readFileBytes(server.share.file(QStringLiteral("next.zip"))),
                     QByteArray("payload"));
    }

    // Peers that never close keep their closing connections lingering: at most the cap, the
    // oldest aborted first, each for a bounded time.
    // A client that said it sends nothing more is closed at once once its answer has gone; any
    // other connection lingers after its answer, taking what the client may still send. Either
    // way the client reads its whole answer and then the end, never a reset.
    void closingLingersOnlyWhereMoreMayCome_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("lingers");
        QTest::newRow("asks to close")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << false;
        QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
        QTest::newRow("no Host, said nothing") << QByteArray("GET / HTTP/1.1\r\n\r\n") << true;
        QTest::newRow("more behind the request")
            << QByteArray("GET / HTTP/1.0\r\n\r\nmore") << true;
        QTest::newRow("a body still to come")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                          "Content-Length: 5\r\n\r\n")
            << true;
    }
    void closingLingersOnlyWhereMoreMayCome() {
        QFETCH(QByteArray, request);
        QFETCH(bool, lingers);
        Server server;
        ConnectionDeadlines d = quick();
        d.lingerMs = 3000;
        server.pool().setDeadlines(d);
        const int fd = connectTo(server.port);
        QVERIFY(fd >= 0);
        QVERIFY(::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) ==
                request.size());
        // Read as it comes, the server answering meanwhile, up to the end or a failure.
        QByteArray reply;
        ssize_t last = 1;
        const auto ended = [&] {
            char buffer[4096];
            while ((last = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
                reply.append(buffer, last);
            return last == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 5000);
        QCOMPARE(last, ssize_t(0)); // the end, not a reset
        QCOMPARE(server.pool().lingeringCount(), lingers ? 1 : 0);
        QCOMPARE(withoutDate(reply), pageAnswer(200, page("Home")));
        ::close(fd);
    }

    void lingeringClosesAreCappedOldestFirst() {
        Server server;
        ConnectionDeadlines d = quick();
        d.lingerMs = 1500;
        d.maxLingering = 5;
        server.pool().setDeadlines(d);
        QList<int> peers;
        for (int i = 0; i < 8; ++i) {
            const int fd = connectTo(server.port);
            QVERIFY(fd >= 0);
            QVERIFY(::send(fd, "GET / HTTP/1.1\r\n\r\n", 18, MSG_NOSIGNAL) == 18);
            peers << fd;
            // Answered and closed on this side, where it lingers.
            QTRY_COMPARE(server.pool().lingeringCount(), std::min(i + 1, 5));
        }
        QTest::qWait(100);
        QCOMPARE(server.pool().lingeringCount(), 5);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(wasAborted(peers[i]), i < 3);
        QTRY_COMPARE_WITH_TIMEOUT(server.pool().lingeringCount(), 0, 5000);
        for (int fd : peers)
            ::close(fd);
    }

    // With no descriptor left, the waiting connections are closed at once instead of being left
    // hanging, accepting pauses rather than spinning, and resumes by itself once there are some.
    void acceptingResumesOnceDescriptorsAreFree() {
        Server server;
        const QString script =
            QStringLiteral("import socket,sys,time\n"
                           "def ended(s):\n"
                           "    s.settimeout(5)\n"
                           "    try:\n"
                           "        return s.recv(1) == b''\n"
                           "    except ConnectionResetError:\n"
                           "        return True\n"
                           "    except OSError:\n"
                           "        return False\n"
                           "print('ready', flush=True)\n"
                           "sys.stdin.readline(); time.sleep(0.1)\n"
                           "socks=[socket.create_connection(('127.0.0.1',%1)) for _ in range(6)]\n"
                           "print(sum(ended(s) for s in socks), flush=True)\n"
                           "sys.stdin.readline()\n"
                           "s=socket.create_connection(('127.0.0.1',%1)); s.settimeout(20)\n"
                           "s.sendall(b'GET / HTTP/1.1\\r\\n\\r\\n'); got=b''\n"
                           "while True:\n"
                           "    d=s.recv(65536)\n"
                           "    if not d: break\n"
                           "    got+=d\n"
                           "print(int(got.startswith(b'HTTP/1.1 200')))\n")
                .arg(server.port);
        QProcess clients;
        clients.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
        QVERIFY(clients.waitForStarted(5000));
        // Python can take a while to start on a busy machine: the limit waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(clients.canReadLine(), 30000);
        QCOMPARE(clients.readLine().trimmed(), QByteArray("ready"));

        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit tight = saved;
        tight.rlim_cur = rlim_t(lowestFreeDescriptor()); // not one left
        clients.write("go\n");                           // they connect a moment later
        QVERIFY(clients.waitForBytesWritten(5000));
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        QTest::qWait(1000);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        QCOMPARE(server.connectedSlots(), 0);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        // All six were closed while no descriptor was free (one taken later would have waited
        // for a request and read as open): none was left waiting.
        QTRY_VERIFY_WITH_TIMEOUT(clients.canReadLine(), 15000);
        QCOMPARE(clients.readLine().trimmed(), QByteArray("6"));
        const double cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                           (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                           (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                           (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
        QVERIFY2(cpu < 0.5, qPrintable(QString::number(cpu))); // paused, not spinning

        clients.write("again\n");
        QTRY_VERIFY_WITH_TIMEOUT(clients.state() == QProcess::NotRunning, 30000);
        QCOMPARE(clients.readAllStandardOutput().trimmed(), QByteArray("1"));
    }

    // A huge head is refused (431), and what arrived of it is shown and logged in part, with a
    // note of what was left out.
    void oversizedChunkIsCappedInPaneAndLog() {
        Server server;
        const QByteArray request =
            "GET / HTTP/1.1\r\nX-Filler: " + QByteArray(100000, 'f') + "\r\n\r\n";
        RawClient client(server.port, request, 10000);
        QCOMPARE(parseReply(client.waitForReply()).status, 431);
        const QByteArray log = server.serverLog();
        QVERIFY2(log.size() < 10000, QByteArray::number(log.size()).constData());
        QVERIFY(log.contains("GET / HTTP/1.1\r\nX-Filler: ffff"));
        QVERIFY(log.contains(" more bytes not shown]"));
        QString pane;
        for (const RecordingActivity::Piece& piece : server.activity.pieces)
            pane += piece.text;
        QVERIFY(pane.size() < 10000);
        QVERIFY(pane.contains(QStringLiteral(" more bytes not shown]")));
    }

    // A failure below a connection's event (here the server log cannot take the request's line)
    // closes that connection without an answer; the server goes on serving the next one.
    void failureBelowAConnectionEventClosesOnlyThatConnection() {
        Server server;
        server.add(QStringLiteral("a.zip"), "a");
        QTcpSocket peer;
        peer.connectToHost(QStringLiteral("127.0.0.1"), server.port);
        QVERIFY(peer.waitForConnected(5000));
        QTRY_COMPARE(server.connectedSlots(), 1);
        server.engine->logs().close();
        peer.write("GET /a.zip HTTP/1.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(peer.readAll(), QByteArray());
        QCOMPARE(server.connectedSlots(), 0);

        QVERIFY(server.engine->logs().open());
        const HttpReplyParts reply =
            parseReply(rawExchange(server.port, "GET /a.zip HTTP/1.1\r\n\r\n"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("a"));
    }
};

TAVLO_TEST_MAIN_CORE(TestConnectionPhases)
#include "test_connection_phases.moc"
