/*
 * Checks persistent connections against the test server. Each test sets idle deadlines on the
 * connection pool, drives a scripted RawClient through sends, expects, pauses or holds, then
 * splits everything it received into answers with answersIn. It then checks statuses, bodies,
 * Connection headers and whether the server closed the connection. Some tests also check the
 * counters, the activity pane and the server log for one entry per connection or request.
 */
#include "ActivityReport.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"

#include <QFileInfo>
#include <QTest>

#include <vector>

using namespace serving;

namespace {
// Persistent connections that close soon when idle, so a test sees the end.
ConnectionDeadlines idleSoon(int keepAliveIdleMs = 300) {
    // Fields not set here keep their ConnectionDeadlines defaults; a test that needs a request
    // limit sets maxRequestsPerConnection on the returned value.
    ConnectionDeadlines d;
    d.keepAliveIdleMs = keepAliveIdleMs;
    d.checkEveryMs = 50;
    return d;
}

QByteArray get(const QByteArray& target, const QByteArray& more = {}) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "\r\n";
}

// The answers of one connection, in the order they came: each head and its body.
QList<HttpReplyParts> answersIn(QByteArray stream) {
    QList<HttpReplyParts> answers;
    while (!stream.isEmpty()) {
        // Bytes after the last blank line are an unfinished head, so they are dropped rather than
        // parsed.
        const qsizetype headEnd = stream.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        HttpReplyParts head = parseReply(stream.left(headEnd + 4));
        // With no Content-Length header the value is empty and converts to 0, so that answer gets
        // an empty body and the next head is sought right after it.
        const qsizetype length = headerValue(head, "Content-Length").toLongLong();
        head.body = stream.mid(headEnd + 4, length);
        answers.append(head);
        // Example: a head ending at index 96 with a length of 5000 removes 100 + 5000 bytes. The
        // HEAD answer in requestsShareOneConnection comes last, so its length finds no bytes and
        // the stream simply empties.
        stream.remove(0, headEnd + 4 + length);
    }
    return answers;
}

// QString::count counts non-overlapping occurrences, which is enough for whole lines of the pane.
int countOf(const QString& text, const QString& part) {
    return int(text.count(part));
}
} // namespace

// Persistent connections: a browser's requests share one connection, answered one at a time
// and in order; an idle one closes by itself and gives way to a new visitor.
class TestPersistentConnections : public QObject {
    Q_OBJECT

private slots:
    void requestsShareOneConnection() {
        Server server;
        server.pool().setDeadlines(idleSoon());
        const QByteArray song = bytesOfSize(70000);
        server.add(QStringLiteral("song.mp3"), song);
        // Each expect waits for the end of the previous answer before the next request goes out:
        // the page ends in "</html>\r\n", and the song's last 16 bytes mark the end of the
        // download.
        RawClient client(server.port,
                         {RawClient::send(get("/")), RawClient::expect("</html>\r\n"),
                          RawClient::send(get("/song.mp3")), RawClient::expect(song.right(16)),
                          RawClient::send("HEAD /index.htm HTTP/1.1\r\nHost: x\r\n\r\n")});
        const QList<HttpReplyParts> answers = answersIn(client.waitForReply());
        QVERIFY(!client.timedOut());
        // The 300 ms idle limit, not the client, ends the connection after the HEAD answer.
        QVERIFY(client.closedByServer()); // once idle
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers[0].body, page("Home"));
        QCOMPARE(answers[1].body, song);
        QCOMPARE(answers[2].status, 200);
        for (const HttpReplyParts& answer : answers)
            QCOMPARE(headerValue(answer, "Connection"), QByteArray("keep-alive"));
        QCOMPARE(server.engine->counters().hitCount(), qint64(1));
        QCOMPARE(server.engine->counters().downloadCount(), qint64(1));
        // One connection in the pane and the log, each request once.
        const QString pane = server.activity.allText();
        QCOMPARE(countOf(pane, QString::fromLatin1(ActivityTexts::Connected)), 1);
        QCOMPARE(countOf(pane, QStringLiteral("GET /song.mp3 HTTP/1.1")), 1);
        QCOMPARE(server.serverLog().count("HEAD /index.htm HTTP/1.1"), 1);
    }

    // Requests sent before their predecessors' answers are answered after them, in order.
    void pipelinedRequestsAreAnsweredInOrder() {
        Server server;
        server.pool().setDeadlines(idleSoon());
        const QByteArray big = bytesOfSize(3 * 1024 * 1024);
        server.add(QStringLiteral("big.zip"), big);
        // The first three requests leave in one write, so the 3 MiB body must arrive whole before
        // the 404 head. The fourth request comes 100 ms later, while the big download may still be
        // streaming.
        RawClient client(server.port,
                         {RawClient::send(get("/big.zip") + get("/nothere.zip") + get("/")),
                          RawClient::pause(100), RawClient::send(get("/index.htm"))},
                         30000);
        const QList<HttpReplyParts> answers = answersIn(client.waitForReply());
        QCOMPARE(answers.size(), 4);
        QVERIFY(answers[0].body == big);
        QCOMPARE(answers[1].status, 404);
        QCOMPARE(answers[2].body, page("Home"));
        QCOMPARE(answers[3].body, page("Home"));
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
    }

    // These answers end their connection at once: the head says so and the server closes.
    void answersThatClose_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("client asks to close") << get("/", "Connection: close\r\n") << 200;
        QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\nHost: x\r\n\r\n") << 200;
        QTest::newRow("no Host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 200;
        QTest::newRow("malformed head") << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
        QTest::newRow("a body left unread")
            << QByteArray("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc") << 405;
        QTest::newRow("an upload") << QByteArray("PUT /upload/a.zip HTTP/1.1\r\nHost: x\r\n"
                                                 "Content-Length: 3\r\n\r\nabc")
                                   << 403;
    }
    void answersThatClose() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Server server;
        // Idling allows 60 s against a 5 s client limit, so a close seen here comes from the
        // answer itself and not from idleness.
        server.pool().setDeadlines(idleSoon(60000));
        // A second request on the same connection would be answered too if it stayed open.
        RawClient client(
            server.port,
            {RawClient::send(request), RawClient::pause(200), RawClient::send(get("/"))}, 5000);
        const QList<HttpReplyParts> answers = answersIn(client.waitForReply());
        QVERIFY(!client.timedOut());
        // The get("/") sent 200 ms later would be a second answer had the connection stayed open;
        // one answer shows it was closed.
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].status, status);
        QCOMPARE(headerValue(answers[0], "Connection"), QByteArray("close"));
        QVERIFY(client.closedByServer());
    }

    void keepAliveAskedByAnOlderClientAndTheLastRequestAllowed() {
        Server server;
        ConnectionDeadlines d = idleSoon(60000);
        // With a limit of three, the fourth request written at once is never answered, and the
        // third answer announces the close.
        d.maxRequestsPerConnection = 3;
        server.pool().setDeadlines(d);
        const QByteArray request = "GET / HTTP/1.0\r\nHost: x\r\nConnection: Keep-Alive\r\n\r\n";
        RawClient client(server.port, {RawClient::send(request + request + request + request)},
                         5000);
        const QList<HttpReplyParts> answers = answersIn(client.waitForReply());
        QVERIFY(!client.timedOut());
        QCOMPARE(answers.size(), 3);
        // An HTTP/1.0 request asking for Keep-Alive is kept open, unlike the plain HTTP/1.0 row of
        // answersThatClose.
        QCOMPARE(headerValue(answers[0], "Connection"), QByteArray("keep-alive"));
        QCOMPARE(headerValue(answers[1], "Connection"), QByteArray("keep-alive"));
        QCOMPARE(headerValue(answers[2], "Connection"), QByteArray("close"));
        QVERIFY(client.closedByServer());
    }

    // A peer's upload command is no HTTP request: on a connection kept open it is refused.
    void peerCommandAfterARequestCloses() {
        Server server;
        // Uploading is allowed here, so the refusal below comes from the command arriving on an
        // HTTP connection kept open, not from the upload policy.
        server.engine->uploadPolicy().setUploadingAllowed(true);
        server.pool().setDeadlines(idleSoon(60000));
        RawClient client(server.port,
                         {RawClient::send(get("/")), RawClient::expect("</html>\r\n"),
                          RawClient::send("UPLOAD FILE||x.zip||\r\n\r\n")},
                         5000);
        const QList<HttpReplyParts> answers = answersIn(client.waitForReply());
        QVERIFY(!client.timedOut());
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[1].status, 400);
        // No BEGINTRANSFER reply and no x.zip in the share show the upload receiver never started.
        QVERIFY(!client.received().contains("BEGINTRANSFER"));
        QVERIFY(!QFileInfo::exists(server.share.path() + QStringLiteral("/x.zip")));
    }

    // Every slot held by an idle persistent connection: a new visitor still gets its page, and
    // the connection that waited longest gives way.
    void idleConnectionsGiveWayToANewVisitor() {
        Server server;
        server.pool().setDeadlines(idleSoon(60000));
        std::vector<std::unique_ptr<RawClient>> holders;
        // Each holder takes one slot: it gets its page and then sits idle, with the 60 s idle
        // limit keeping it open.
        for (int i = 0; i < server.pool().slotCount(); ++i) {
            holders.push_back(std::make_unique<RawClient>(
                server.port,
                QList<RawClient::Step>{RawClient::send(get("/")), RawClient::expect("</html>\r\n"),
                                       RawClient::hold()},
                30000));
            // Waiting for each page before opening the next fixes the order, so the front holder
            // is the one idle longest.
            QTRY_VERIFY(holders.back()->received().endsWith("</html>\r\n"));
        }
        RawClient visitor(server.port, get("/", "Connection: close\r\n"), 5000);
        const QList<HttpReplyParts> answers = answersIn(visitor.waitForReply());
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].status, 200);
        // The front holder has been closed by the server to make room; once released it finishes
        // and sees that close instead of its own timeout.
        holders.front()->release();
        QTRY_VERIFY(holders.front()->finished());
        QVERIFY(holders.front()->closedByServer());
        QVERIFY(!holders.front()->timedOut());
        // The visitor's connection closed after its answer, and the front holder's slot is free,
        // so every slot but one is still held.
        QCOMPARE(server.connectedSlots(), server.pool().slotCount() - 1);
        // Slots are numbered from 1. Closing them before releasing the holders ends the remaining
        // held connections.
        for (int i = 1; i <= server.pool().slotCount(); ++i)
            server.pool().closeSlot(i);
        for (auto& holder : holders)
            holder->release();
    }
};

TAVLO_TEST_MAIN_CORE(TestPersistentConnections)
#include "test_persistent_connections.moc"
