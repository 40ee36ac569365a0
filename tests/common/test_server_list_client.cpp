// The server-list client against HTTP servers on loopback: what it takes from a list, how long a
// server test lasts, and fetches that stall, break off or are cut short. Every step is awaited
// through its signal; the test's own servers answer from the same event loop meanwhile.

#include "EntryLines.h"
#include "EventSocket.h"
#include "HttpFixtureServer.h"
#include "LanBrowser.h"
#include "ServerCache.h"
#include "ServerListClient.h"
#include "ServerListSteps.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QByteArray page(const QList<QByteArray>& lines) {
    QByteArray bytes = "<html>\r\n<body>\r\n<div class=Section1>\r\n";
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes + "</div>\r\n</body>\r\n</html>\r\n";
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A client in a temporary program folder, testing servers with a one-second deadline.
struct Client {
    TempProgramFolder program;
    EventSocket socket;
    ServerListClient client{program.path(), socket, 1};

    // Runs the step and returns the one outcome its signal gave, or -1 when none came.
    template <typename Start>
    int await(void (ServerListClient::*outcome)(bool), Start start, int timeoutMs = 10000) {
        QSignalSpy spy(&client, outcome);
        start();
        if (spy.isEmpty() && !spy.wait(timeoutMs))
            return -1;
        QTest::qWait(50); // a second signal for the same step would come meanwhile
        return spy.size() == 1 ? int(spy.first().first().toBool()) : -2;
    }
};
} // namespace

class TestServerListClient : public QObject {
    Q_OBJECT
private slots:
    void listIsFetchedWholeOrNotAtAll() {
        HttpFixtureServer directory;
        Client c;
        const QString cache = c.program.file(QStringLiteral("ips.dat"));
        const QByteArray earlier = page({ListEntryLine(QStringLiteral("10.0.0.1"))});
        writeFile(cache, earlier);

        // Cut short in transfer, over the bound, or missing: the earlier list stays.
        const QByteArray list = page({ListEntryLine(QStringLiteral("10.0.0.2"))});
        directory.setResponse(QStringLiteral("/list.htm"), {200, list, true});
        const auto fetchList = [&] { c.client.fetchList(directory.address(), cache); };
        QCOMPARE(c.await(&ServerListClient::listFetched, fetchList), 0);
        directory.setBody(QStringLiteral("/list.htm"),
                          QByteArray(ServerListClient::MaxListBytes + 1, ' '));
        QCOMPARE(c.await(&ServerListClient::listFetched, fetchList), 0);
        directory.setResponse(QStringLiteral("/list.htm"), {404, list, false});
        QCOMPARE(c.await(&ServerListClient::listFetched, fetchList), 0);
        QCOMPARE(readFileBytes(cache), earlier);

        directory.setBody(QStringLiteral("/list.htm"), list);
        QCOMPARE(c.await(&ServerListClient::listFetched, fetchList), 1);
        QCOMPARE(readFileBytes(cache), list);
    }

    void listReading_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<int>("cutAt");
        const QByteArray cut = "<p class=MsoNormal><a href=http://10.0.0.8";
        QTest::newRow("entries only, unsafe ones left out")
            << QList<QByteArray>{"<p>http://10.0.0.4</p>", ListEntryLine(u"10.0.0.1"_s),
                                 ListEntryLine(u"../x"_s), ListEntryLine(u"10.0.0.1"_s),
                                 ListEntryLine(u"[::1]:81"_s)}
            << QStringList{u"10.0.0.1"_s, u"10.0.0.1"_s, u"[::1]:81"_s} << -1;
        QTest::newRow("a line cut short") << QList<QByteArray>{ListEntryLine(u"10.0.0.7"_s), cut,
                                                               ListEntryLine(u"10.0.0.9"_s), cut}
                                          << QStringList{u"10.0.0.7"_s, u"10.0.0.9"_s} << 1;
        QList<QByteArray> many;
        QStringList first;
        for (int i = 0; i < 300; ++i) {
            const QString address = QStringLiteral("host%1.lan").arg(i);
            many << ListEntryLine(address);
            if (i < ServerListClient::MaxServers)
                first << address;
        }
        QTest::newRow("at most 199, a cut line after them unread") << (many << cut) << first << -1;
    }
    void listReading() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QStringList, addresses);
        QFETCH(int, cutAt);
        TempFolder scratch;
        const ServerListClient::ListPage list =
            ServerListClient::readList(scratch.write(QStringLiteral("list.dat"), page(lines)));
        QVERIFY(list.opened);
        QCOMPARE(list.addresses, addresses);
        QCOMPARE(list.cutAt, cutAt);
        QVERIFY(!ServerListClient::readList(scratch.file(QStringLiteral("none.dat"))).opened);
    }

    // Servers found nearby join after the listed ones, once each, never beyond the limit.
    void serversNearbyFillUpToTheLimit() {
        QStringList listed;
        for (int i = 0; i < ServerListClient::MaxServers - 2; ++i)
            listed << QStringLiteral("10.0.%1.%2").arg(i / 200).arg(i % 200 + 1);
        const QList<LanServer> nearby{{u"10.0.0.1"_s, u"A"_s, {}},
                                      {u"10.9.0.1:8080"_s, u"B"_s, {}},
                                      {u"10.9.0.1:8080"_s, u"B again"_s, {}},
                                      {u"10.9.0.2"_s, u"C"_s, {}},
                                      {u"10.9.0.3"_s, u"D"_s, {}}};
        const QStringList servers = WithLanServers(listed, nearby);
        QCOMPARE(servers, listed + QStringList({u"10.9.0.1:8080"_s, u"10.9.0.2"_s}));
        QCOMPARE(WithLanServers({}, nearby),
                 QStringList({u"10.0.0.1"_s, u"10.9.0.1:8080"_s, u"10.9.0.2"_s, u"10.9.0.3"_s}));
    }

    // The step runner both programs share: what it announces, in order, and where an answer of
    // false stops it (nothing more is asked of the server then).
    void steps_data() {
        QTest::addColumn<bool>("list");      // the directory's list, else one server's files
        QTest::addColumn<int>("status");     // what the server answers; 0: it is gone
        QTest::addColumn<int>("stopAt");     // the news answered with false; -1: none
        QTest::addColumn<bool>("closeTest"); // the made test connection is closed
        QTest::addColumn<QStringList>("news");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("requests");
        using O = ServerListSteps::Outcome;
        const QStringList none;
        QTest::newRow("list stored")
            << true << 200 << -1 << false << QStringList{u"ListFetching"_s, u"ListFetched"_s}
            << int(O::Done) << QStringList{u"/list.htm"_s};
        QTest::newRow("list missing")
            << true << 404 << -1 << false << QStringList{u"ListFetching"_s, u"ListFailed"_s}
            << int(O::Failed) << QStringList{u"/list.htm"_s};
        QTest::newRow("stopped before the list")
            << true << 200 << 0 << false << QStringList{u"ListFetching"_s} << int(O::Stopped)
            << none;
        QTest::newRow("files stored, test connection kept")
            << false << 200 << -1 << false
            << QStringList{u"ServerTesting"_s, u"FilesFetching"_s, u"FilesFetched"_s}
            << int(O::Done) << QStringList{u"/files.htm"_s};
        QTest::newRow("files stored, test connection closed")
            << false << 200 << -1 << true
            << QStringList{u"ServerTesting"_s, u"FilesFetching"_s, u"FilesFetched"_s}
            << int(O::Done) << QStringList{u"/files.htm"_s};
        QTest::newRow("files missing")
            << false << 404 << -1 << true
            << QStringList{u"ServerTesting"_s, u"FilesFetching"_s, u"FilesFailed"_s}
            << int(O::Failed) << QStringList{u"/files.htm"_s};
        QTest::newRow("server gone")
            << false << 0 << -1 << false << QStringList{u"ServerTesting"_s, u"ServerUnreachable"_s}
            << int(O::Unreachable) << none;
        QTest::newRow("stopped before the test")
            << false << 200 << 0 << false << QStringList{u"ServerTesting"_s} << int(O::Stopped)
            << none;
        QTest::newRow("stopped before the files")
            << false << 200 << 1 << false << QStringList{u"ServerTesting"_s, u"FilesFetching"_s}
            << int(O::Stopped) << none;
    }
    void steps() {
        QFETCH(bool, list);
        QFETCH(int, status);
        QFETCH(int, stopAt);
        QFETCH(bool, closeTest);
        QFETCH(QStringList, news);
        QFETCH(int, outcome);
        QFETCH(QStringList, requests);
        static const char* const names[] = {"ListFetching",  "ListFetched",       "ListFailed",
                                            "ServerTesting", "ServerUnreachable", "FilesFetching",
                                            "FilesFetched",  "FilesFailed"};
        HttpFixtureServer server;
        const QByteArray body = page({ListEntryLine(u"10.0.0.1"_s)});
        server.setResponse(u"/list.htm"_s, {status, body, false});
        server.setResponse(u"/files.htm"_s, {status, body, false});
        const QString address =
            status ? server.address() : u"127.0.0.1:"_s + QString::number(freeTcpPort());
        Client c;
        QStringList said;
        ServerListSteps steps(c.client, [&](ServerListSteps::News n, const QString& about) {
            said << QString::fromLatin1(names[int(n)]);
            if (!list && about != address)
                said << u"wrong address: "_s + about;
            return said.size() - 1 != stopAt;
        });
        steps.setCloseTestConnection(closeTest);
        const QString cache = c.program.file(u"ips.dat"_s);
        const ServerListSteps::Outcome got =
            list ? steps.fetchList(address, cache) : steps.fetchFiles(address);
        QCOMPARE(said, news);
        QCOMPARE(int(got), outcome);
        QCOMPARE(server.requests(), requests);
        if (got == ServerListSteps::Outcome::Done)
            QCOMPARE(readFileBytes(list ? cache : ServerCacheFile(c.program.path(), address)),
                     body);
        if (news.contains(u"FilesFetching"_s))
            QCOMPARE(c.socket.state(),
                     closeTest ? EventSocket::State::Closed : EventSocket::State::Connected);
    }

    // A made connection ends the test at once; a server that has gone is waited out for the
    // whole deadline; only the last of two steps started one after the other reports.
    void serverTestWaitsForAConnectionOnly() {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        const QString up = QStringLiteral("127.0.0.1:") + QString::number(listening.serverPort());
        const QString gone = QStringLiteral("127.0.0.1:") + QString::number(freeTcpPort());
        Client c;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(c.await(&ServerListClient::serverTested, [&] { c.client.testServer(up); }), 1);
        QVERIFY(clock.elapsed() < 900);
        QCOMPARE(c.socket.state(), EventSocket::State::Connected); // open until the next test
        c.client.endTest();
        QCOMPARE(c.socket.state(), EventSocket::State::Closed);

        clock.restart();
        QCOMPARE(c.await(&ServerListClient::serverTested, [&] { c.client.testServer(gone); }), 0);
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(c.socket.state(), EventSocket::State::Closed);

        const auto twoSteps = [&] {
            c.client.testServer(QStringLiteral("../x"));
            c.client.testServer(up);
        };
        QCOMPARE(c.await(&ServerListClient::serverTested, twoSteps), 1);
        QCOMPARE(c.await(&ServerListClient::serverTested,
                         [&] { c.client.testServer(QStringLiteral("a b")); }),
                 0);
    }

    // A server that stalls is given up after the fetch time, one that vanishes mid-answer is a
    // failed fetch; either way the earlier copy of its list stays. A cancelled fetch says so at
    // once.
    void filesFetchThatStallsOrBreaksOff() {
        HttpFixtureServer server;
        Client c;
        c.client.setFetchTimeout(1500);
        const QString address = server.address();
        const QString cache = ServerCacheFile(c.program.path(), address);
        const QByteArray earlier = page({FilesEntryLine(address, u"OLD.ZIP"_s)});
        writeFile(cache, earlier);
        const auto fetchFiles = [&] { c.client.fetchFiles(address); };

        server.setSilent(true);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(c.await(&ServerListClient::filesFetched, fetchFiles), 0);
        QVERIFY(clock.elapsed() >= 1400);
        server.setSilent(false);
        server.setResponse(QStringLiteral("/files.htm"),
                           {200, page({FilesEntryLine(address, u"NEW.ZIP"_s)}), true});
        QCOMPARE(c.await(&ServerListClient::filesFetched, fetchFiles), 0);
        server.setSilent(true);
        const auto fetchThenCancel = [&] {
            c.client.fetchFiles(address);
            QTimer::singleShot(100, &c.client, &ServerListClient::cancel);
        };
        clock.restart();
        QCOMPARE(c.await(&ServerListClient::filesFetched, fetchThenCancel), 0);
        QVERIFY(clock.elapsed() < 1400);
        QCOMPARE(readFileBytes(cache), earlier);

        server.setSilent(false);
        const QByteArray fresh = page({FilesEntryLine(address, u"NEW.ZIP"_s)});
        server.setBody(QStringLiteral("/files.htm"), fresh);
        QCOMPARE(c.await(&ServerListClient::filesFetched, fetchFiles), 1);
        QCOMPARE(readFileBytes(cache), fresh);
    }
};

TAVLO_TEST_MAIN_CORE(TestServerListClient)
#include "test_server_list_client.moc"
