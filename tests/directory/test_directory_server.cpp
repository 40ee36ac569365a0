#include "DirectoryProcess.h"
#include "EntryLines.h"
#include "HttpFixtureServer.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <memory>

namespace {
using Reply = HttpReplyParts;

// What every answer of the directory carries, so browsers and plain clients read it alike.
bool isProperAnswer(const Reply& reply, bool headOnly = false) {
    const qsizetype length = headerValue(reply, "Content-Length").toLongLong();
    return reply.status != 0 && headerValue(reply, "Content-Type") == "text/html; charset=utf-8" &&
           headerValue(reply, "Connection") == "close" &&
           (headOnly ? reply.body.isEmpty() && length > 0 : length == reply.body.size());
}

QByteArray getRequest(const QByteArray& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The addresses of list.htm as the directory client and the search tool read them.
QStringList entriesOf(const QByteArray& page) {
    QStringList addresses;
    for (const QByteArray& line : page.split('\n')) {
        if (IsListEntryLine(line))
            addresses.append(ExtractServerAddress(line).value_or(QStringLiteral("(unreadable)")));
    }
    return addresses;
}

QByteArray pageFor(quint16 port) {
    return "?port=" + QByteArray::number(port);
}

// An exchange over IPv6 loopback, which RawClient does not speak.
QByteArray exchangeOverIPv6(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHostIPv6, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray got;
    const QDeadlineTimer deadline(15000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        got += socket.readAll();
    }
    return got + socket.readAll();
}
} // namespace

// The directory server program over real loopback sockets: one running instance that listens
// on every address of both families and tests its servers every second, and separate runs
// for a restart, a full list and the command line.
class TestDirectoryServer : public QObject {
    Q_OBJECT

    TempFolder data_;
    std::unique_ptr<DirectoryProcess> directory_;

    Reply get(const QByteArray& target) {
        return parseReply(rawExchange(directory_->port(), getRequest(target), 15000));
    }
    QStringList listed() { return entriesOf(get("/list.htm").body); }

private slots:
    void initTestCase() {
        directory_ = std::make_unique<DirectoryProcess>(data_.path(), QStringLiteral("[::]"));
        QVERIFY2(directory_->start(), directory_->output().constData());
    }

    // Every test starts from an empty list; all test servers run on 127.0.0.1.
    void cleanup() {
        for (const QString& address : listed())
            get("/delete.htm?port=" + address.section(u':', -1).toLatin1());
        QCOMPARE(listed(), QStringList());
    }

    void cleanupTestCase() { QCOMPARE(directory_->stop(SIGTERM), 0); }

    void listsAServerOnlyOnceItsFilesPageAnswered() {
        HttpFixtureServer live;
        live.setBody(QStringLiteral("/files.htm"), "<html></html>");
        HttpFixtureServer dead; // answers 404 to everything

        Reply reply = get("/add.htm" + pageFor(live.port()));
        QCOMPARE(reply.status, 200);
        QVERIFY(isProperAnswer(reply));
        QVERIFY(reply.body.contains(QByteArray("http://" + live.address().toLatin1() +
                                               " answered a test request for /files.htm")));
        QCOMPARE(live.requests(), QList<QString>{QStringLiteral("/files.htm")});
        // An IPv4 peer of the dual-stack socket is listed as plain IPv4.
        QCOMPARE(listed(), QStringList{live.address()});

        reply = get("/add.htm" + pageFor(dead.port()));
        QCOMPARE(reply.status, 502);
        QVERIFY(isProperAnswer(reply));
        QVERIFY(reply.body.contains("was not listed"));
        QVERIFY(reply.body.contains("status 404"));
        QCOMPARE(dead.requests(), QList<QString>{QStringLiteral("/files.htm")});

        reply = get("/add.htm" + pageFor(live.port()));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("is already in the server list"));
        QCOMPARE(listed(), QStringList{live.address()});
        QVERIFY(directory_->output().contains(
            QByteArray("127.0.0.1 \"GET /add.htm" + pageFor(live.port()) + " HTTP/1.1\" 200")));
    }

    void deleteDropsAServer() {
        HttpFixtureServer live;
        live.setBody(QStringLiteral("/files.htm"), "<html></html>");
        QCOMPARE(get("/add.htm" + pageFor(live.port())).status, 200);

        Reply reply = get("/delete.htm" + pageFor(live.port()));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("has been removed from the server list"));
        QCOMPARE(listed(), QStringList());
        QCOMPARE(entriesOf(readFileBytes(data_.file(QStringLiteral("list.htm")))), QStringList());

        reply = get("/delete.htm" + pageFor(live.port()));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("was not in the server list"));
    }

    void answersWhatHappened_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("says");
        const QByteArray badPort = "must be a number from 1 to 65535";
        QTest::newRow("port 0") << getRequest("/add.htm?port=0") << 400 << badPort;
        QTest::newRow("port 65536") << getRequest("/add.htm?port=65536") << 400 << badPort;
        QTest::newRow("port not a number") << getRequest("/delete.htm?port=8o8o") << 400 << badPort;
        QTest::newRow("port empty") << getRequest("/add.htm?port=") << 400 << badPort;
        QTest::newRow("two ports") << getRequest("/add.htm?port=81&port=82") << 400 << badPort;
        QTest::newRow("port 80 is the plain address")
            << getRequest("/delete.htm?port=80") << 200
            << QByteArray("http://127.0.0.1 was not in the server list");
        const QByteArray pages = "/list.htm (the server list), /add.htm, /delete.htm and /status";
        QTest::newRow("other page") << getRequest("/files.htm") << 404 << pages;
        QTest::newRow("below a page") << getRequest("/list.htm/x") << 404 << pages;
        QTest::newRow("a folder") << getRequest("/data/") << 404 << pages;
        QTest::newRow("post") << QByteArray("POST /add.htm HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
                              << 405 << QByteArray("GET and HEAD");
        QTest::newRow("unknown method")
            << QByteArray("BREW /add.htm HTTP/1.1\r\n\r\n") << 501 << QByteArray("does not know");
        QTest::newRow("blank before a colon")
            << QByteArray("GET /add.htm HTTP/1.1\r\nHost : x\r\n\r\n") << 400
            << QByteArray("could not be read");
        QTest::newRow("no request")
            << QByteArray("HELLO\r\n\r\n") << 400 << QByteArray("could not be read");
        QTest::newRow("header without a name") << QByteArray("GET / HTTP/1.1\r\n: x\r\n\r\n") << 400
                                               << QByteArray("could not be read");
        QTest::newRow("other protocol")
            << QByteArray("GET / SPDY/3\r\n\r\n") << 400 << QByteArray("could not be read");
        QTest::newRow("absolute target, case of the name")
            << QByteArray("GET http://127.0.0.1/LIST.HTM HTTP/1.1\r\n\r\n") << 200
            << QByteArray("<div class=Section1>");
        QTest::newRow("bare address shows the list")
            << QByteArray("GET / HTTP/1.0\n\n") << 200 << QByteArray("<div class=Section1>");
    }
    void answersWhatHappened() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, says);
        RawClient client(directory_->port(), request, 15000);
        const Reply reply = parseReply(client.waitForReply());
        QCOMPARE(reply.status, status);
        QVERIFY(isProperAnswer(reply));
        QVERIFY2(reply.body.contains(says), reply.body.constData());
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
        QCOMPARE(listed(), QStringList());
    }

    // OPTIONS and a refused method name what the directory takes; neither changes the list.
    void namesTheMethodsItTakes() {
        for (const QByteArray method : {"OPTIONS", "DELETE"}) {
            RawClient client(directory_->port(), method + " /add.htm HTTP/1.1\r\n\r\n", 15000);
            const Reply reply = parseReply(client.waitForReply());
            QCOMPARE(reply.status, method == "OPTIONS" ? 204 : 405);
            QCOMPARE(headerValue(reply, "Allow"), QByteArray("GET, HEAD, OPTIONS"));
            QVERIFY(client.closedByServer());
        }
        QCOMPARE(listed(), QStringList());
    }

    void listsIPv6PeersInBrackets() {
        if (QTcpServer probe; !probe.listen(QHostAddress::LocalHostIPv6, 0))
            QSKIP("This machine has no IPv6 loopback address.");
        const quint16 nobody = freeTcpPort();
        Reply reply = parseReply(exchangeOverIPv6(
            directory_->port(), getRequest("/add.htm?port=" + QByteArray::number(nobody))));
        QCOMPARE(reply.status, 502);
        QVERIFY(reply.body.contains(QByteArray("http://[::1]:" + QByteArray::number(nobody) +
                                               "/files.htm failed (the connection was refused)")));
        reply = parseReply(exchangeOverIPv6(directory_->port(), getRequest("/delete.htm")));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("http://[::1] was not in the server list"));
    }

    void listReadsBackInRegistrationOrder() {
        HttpFixtureServer servers[3];
        for (HttpFixtureServer& server : servers)
            server.setBody(QStringLiteral("/files.htm"), "<html></html>");
        const QStringList order{servers[1].address(), servers[0].address(), servers[2].address()};
        for (const int i : {1, 0, 2})
            QCOMPARE(get("/add.htm" + pageFor(servers[i].port())).status, 200);

        const Reply page = get("/list.htm");
        QVERIFY(isProperAnswer(page));
        QCOMPARE(entriesOf(page.body), order);
        QCOMPARE(readFileBytes(data_.file(QStringLiteral("list.htm"))), page.body);

        const Reply head = parseReply(
            rawExchange(directory_->port(), "HEAD /list.htm HTTP/1.1\r\nHost: x\r\n\r\n"));
        QCOMPARE(head.status, 200);
        QVERIFY(isProperAnswer(head, true));
        QCOMPARE(headerValue(head, "Content-Length").toLongLong(), page.body.size());
    }

    // The server's files.htm answers again after one failed test (kept), then fails two tests
    // in a row (dropped). The fixture answers in this thread, so switching its answer right
    // after a test was answered is in place before the next test arrives.
    void healthChecksDropAServerAfterTwoFailedTestsInARow() {
        HttpFixtureServer server;
        server.setBody(QStringLiteral("/files.htm"), "<html></html>");
        QCOMPARE(get("/add.htm" + pageFor(server.port())).status, 200);
        const auto tests = [&] { return server.requests().count(QStringLiteral("/files.htm")); };

        server.setResponse(QStringLiteral("/files.htm"), {404, "gone", false});
        const qsizetype before = tests();
        QTRY_VERIFY_WITH_TIMEOUT(tests() == before + 1, 10000);
        server.setBody(QStringLiteral("/files.htm"), "<html></html>");
        QTRY_VERIFY_WITH_TIMEOUT(tests() >= before + 3, 10000);
        QCOMPARE(listed(), QStringList{server.address()});

        server.setResponse(QStringLiteral("/files.htm"), {404, "gone", false});
        const qsizetype failing = tests();
        QTRY_VERIFY_WITH_TIMEOUT(!listed().contains(server.address()), 15000);
        QVERIFY(tests() >= failing + 2);
        QVERIFY(directory_->output().contains(QByteArray("dropped " + server.address().toLatin1() +
                                                         " after 2 failed tests in a row")));
        QCOMPARE(entriesOf(readFileBytes(data_.file(QStringLiteral("list.htm")))), QStringList());
    }

    void readsABrowserRequestArrivingInPieces() {
        const QByteArray head =
            "GET /list.htm HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(directory_->port()) +
            "\r\n";
        const QByteArray headers =
            "Connection: keep-alive\r\nCache-Control: max-age=0\r\n"
            "sec-ch-ua: \"Chromium\";v=\"124\", \"Not-A.Brand\";v=\"99\"\r\n"
            "sec-ch-ua-mobile: ?0\r\nsec-ch-ua-platform: \"Linux\"\r\n"
            "Upgrade-Insecure-Requests: 1\r\n"
            "User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/124.0.0.0 Safari/537.36\r\n"
            "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,"
            "image/webp,*/*;q=0.8\r\n"
            "Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-User: ?1\r\n"
            "Sec-Fetch-Dest: document\r\nAccept-Encoding: gzip, deflate, br\r\n"
            "Accept-Language: en-GB,en;q=0.9\r\nCookie: a=1; b=2\r\n";
        RawClient client(directory_->port(),
                         {RawClient::send(head), RawClient::pause(100),
                          RawClient::send(headers.left(300)), RawClient::pause(100),
                          RawClient::send(headers.mid(300) + "\r"), RawClient::pause(100),
                          RawClient::send("\n")},
                         15000);
        const Reply reply = parseReply(client.waitForReply());
        QCOMPARE(reply.status, 200);
        QVERIFY(isProperAnswer(reply));
        QVERIFY(reply.body.contains("<div class=Section1>"));
        QVERIFY(client.closedByServer());
    }

    void boundsWhatAClientMayHold_data() {
        QTest::addColumn<QList<RawClient::Step>>("steps");
        QTest::addColumn<int>("status");
        QTest::newRow("over-long header")
            << QList<RawClient::Step>{RawClient::send(
                   "GET /list.htm HTTP/1.1\r\nX-Long: " + QByteArray(20 * 1024, 'a') + "\r\n\r\n")}
            << 431;
        QTest::newRow("request never finished")
            << QList<RawClient::Step>{RawClient::send("GET /list.htm HTTP/1.1\r\nHost: x\r\n")}
            << 408;
        QTest::newRow("half-closed before the end")
            << QList<RawClient::Step>{RawClient::send("GET /list.htm HTTP/1.1\r\n"),
                                      RawClient::halfClose()}
            << 0;
    }
    void boundsWhatAClientMayHold() {
        QFETCH(QList<RawClient::Step>, steps);
        QFETCH(int, status);
        RawClient client(directory_->port(), steps, 20000);
        const Reply reply = parseReply(client.waitForReply());
        QVERIFY(!client.timedOut());
        QVERIFY(client.closedByServer());
        QCOMPARE(reply.status, status);
    }

    void listAndPageSurviveARestart() {
        TempFolder data;
        HttpFixtureServer servers[2];
        for (HttpFixtureServer& server : servers)
            server.setBody(QStringLiteral("/files.htm"), "<html></html>");
        const QStringList order{servers[1].address(), servers[0].address()};
        {
            DirectoryProcess first(data.path(), QStringLiteral("127.0.0.1"));
            QVERIFY(first.start());
            for (const int i : {1, 0}) {
                QCOMPARE(
                    parseReply(rawExchange(first.port(),
                                           getRequest("/add.htm" + pageFor(servers[i].port()))))
                        .status,
                    200);
            }
            QCOMPARE(first.stop(SIGTERM), 0);
            QVERIFY(first.output().contains("stopped"));
        }
        QCOMPARE(entriesOf(readFileBytes(data.file(QStringLiteral("list.htm")))), order);

        DirectoryProcess second(data.path(), QStringLiteral("127.0.0.1"));
        QVERIFY(second.start());
        const Reply page = parseReply(rawExchange(second.port(), getRequest("/list.htm")));
        QCOMPARE(entriesOf(page.body), order);
        QCOMPARE(second.stop(SIGINT), 0);
    }

    // The servers.dat of an earlier version, with more servers than a list shows and some lines
    // that are no address or repeat one: read into the store once and left as it was. Tests far
    // apart, so nothing is dropped meanwhile.
    void importsAnOldServerListOnceAndListsAtMost199() {
        TempFolder data;
        QByteArray stored = "../../etc/passwd\n127.0.0.1:1\n";
        QStringList all;
        for (int port = 1; port <= 250; ++port) {
            stored += "127.0.0.1:" + QByteArray::number(port) + '\n';
            all.append(QStringLiteral("127.0.0.1:") + QString::number(port));
        }
        data.write(QStringLiteral("servers.dat"), stored);
        const auto status = [](DirectoryProcess& directory) {
            return parseReply(rawExchange(directory.port(), getRequest("/status"))).body;
        };
        {
            DirectoryProcess first(data.path(), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("3600"));
            QVERIFY(first.start());
            QVERIFY(first.output().contains("read 250 servers from servers.dat into the store, "
                                            "skipped 2 lines"));
            const QStringList entries =
                entriesOf(parseReply(rawExchange(first.port(), getRequest("/list.htm"))).body);
            QCOMPARE(entries.size(), 199);
            QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), 199);
            for (const QString& entry : entries)
                QVERIFY(all.contains(entry));

            HttpFixtureServer live;
            live.setBody(QStringLiteral("/files.htm"), "<html></html>");
            const Reply reply = parseReply(
                rawExchange(first.port(), getRequest("/add.htm" + pageFor(live.port()))));
            QCOMPARE(reply.status, 200);
            QVERIFY2(status(first).contains("servers: 251\n"), status(first).constData());
            QCOMPARE(first.stop(SIGTERM), 0);
        }
        QCOMPARE(readFileBytes(data.file(QStringLiteral("servers.dat"))), stored);
        DirectoryProcess second(data.path(), QStringLiteral("127.0.0.1"), QStringLiteral("3600"));
        QVERIFY(second.start());
        QVERIFY(!second.output().contains("from servers.dat"));
        QVERIFY(status(second).contains("servers: 251\n"));
        QCOMPARE(second.stop(SIGTERM), 0);
    }

    // The store's file deleted while the directory runs (with its journal files): the directory
    // notices within seconds, says so, and writes what it holds there anew, so the next start
    // lists every server, also one registered after the file went.
    void storeFileDeletedWhileRunningIsWrittenAnew() {
        TempFolder data;
        QByteArray stored;
        for (int port = 1; port <= 250; ++port)
            stored += "127.0.0.1:" + QByteArray::number(port) + '\n';
        data.write(QStringLiteral("servers.dat"), stored);
        const auto status = [](DirectoryProcess& directory) {
            return parseReply(rawExchange(directory.port(), getRequest("/status"))).body;
        };
        {
            DirectoryProcess first(data.path(), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("3600"));
            QVERIFY(first.start());
            QVERIFY(status(first).contains("servers: 250\n"));
            for (const char* name :
                 {"servers.dat", "servers.db", "servers.db-wal", "servers.db-shm"})
                QFile::remove(data.file(QLatin1String(name)));
            QTRY_VERIFY_WITH_TIMEOUT(first.output().contains("servers.db is gone"), 8000);
            QVERIFY(QFile::exists(data.file(QStringLiteral("servers.db"))));

            HttpFixtureServer live;
            live.setBody(QStringLiteral("/files.htm"), "<html></html>");
            QCOMPARE(
                parseReply(rawExchange(first.port(), getRequest("/add.htm" + pageFor(live.port()))))
                    .status,
                200);
            QVERIFY(status(first).contains("servers: 251\n"));
            QCOMPARE(first.stop(SIGTERM), 0);
            QCOMPARE(first.output().count("servers.db is gone"), 1);
        }
        DirectoryProcess second(data.path(), QStringLiteral("127.0.0.1"), QStringLiteral("3600"));
        QVERIFY(second.start());
        QVERIFY2(status(second).contains("servers: 251\n"), status(second).constData());
        QCOMPARE(second.stop(SIGTERM), 0);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QByteArray("--check-seconds <N>");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--port"), QStringLiteral("80")} << 2
            << QByteArray("Unknown option 'port'");
        QTest::newRow("listen without a port")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1")} << 2
            << QByteArray("--listen wants HOST:PORT");
        QTest::newRow("listen on a name")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("localhost:8000")} << 2
            << QByteArray("--listen wants HOST:PORT");
        QTest::newRow("IPv6 without brackets")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("::1:8000")} << 2
            << QByteArray("--listen wants HOST:PORT");
        QTest::newRow("no seconds")
            << QStringList{QStringLiteral("--check-seconds"), QStringLiteral("0")} << 2
            << QByteArray("--check-seconds wants");
        QTest::newRow("data is a file")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                           QStringLiteral("--data"), QStringLiteral(TAVLO_DIRECTORY_PROGRAM)}
            << 1 << QByteArray("cannot be made");
        QTest::newRow("store of no kind")
            << QStringList{QStringLiteral("--store"), QStringLiteral("mysql://x/y")} << 2
            << QByteArray("--store wants sqlite:FILE or postgresql://");
        QTest::newRow("store that cannot be opened")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                           QStringLiteral("--store"),
                           QStringLiteral("postgresql://nobody:secret@127.0.0.1:FREE/x")}
            << 1 << QByteArray("cannot open the store postgresql://nobody@127.0.0.1:");
        QTest::newRow("port taken")
            << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:PORT")} << 1
            << QByteArray("cannot listen on 127.0.0.1:");
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, says);
        TempFolder data;
        arguments.replaceInStrings(QStringLiteral("PORT"), QString::number(directory_->port()));
        arguments.replaceInStrings(QStringLiteral("FREE"), QString::number(freeTcpPort()));
        QProcess process;
        process.setWorkingDirectory(data.path());
        process.start(QStringLiteral(TAVLO_DIRECTORY_PROGRAM), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(output.contains(says), output.constData());
        QVERIFY(!output.contains("secret"));
    }
};

TAVLO_TEST_MAIN_CORE(TestDirectoryServer)
#include "test_directory_server.moc"
