#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

using namespace serving;

namespace {
// Warnings Qt prints about socket notifiers (two watching one socket, or one left on a closed
// descriptor) while a test runs.
QStringList& notifierWarnings() {
    static QStringList warnings;
    return warnings;
}
QtMessageHandler previousHandler = nullptr;
void recordNotifierWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
    if (text.contains(QLatin1String("QSocketNotifier")) || text.contains(QLatin1String("notifier")))
        notifierWarnings().append(text);
    if (previousHandler)
        previousHandler(type, context, text);
}
} // namespace

// Downloads handed to the system as the connection drains: exact bytes after the head, progress
// totals, slow readers and peers that go away.
class TestDownloads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordNotifierWarnings); }
    void init() { notifierWarnings().clear(); }
    void cleanup() {
        QVERIFY2(notifierWarnings().isEmpty(), qPrintable(notifierWarnings().join(u'\n')));
    }

    // Files and pages whose names differ only in case: each has a link of its own in
    // files.htm (its exact name) and the shared-file list, and each link gives its own bytes;
    // other names stay matched without regard to case.
    void namesDifferingOnlyInCaseEachHaveTheirLink() {
        Server server;
        server.share.write(QStringLiteral("readme.txt"), "lower");
        server.share.write(QStringLiteral("README.TXT"), "upper");
        server.share.write(QStringLiteral("Page.htm"), "mixed page");
        server.share.write(QStringLiteral("PAGE.HTM"), "upper page");
        server.add(QStringLiteral("Other.txt"), "other");
        const QStringList offered = server.parts->content.offeredFiles();
        for (const char* name : {"readme.txt", "README.TXT", "OTHER.TXT", "Page.htm", "PAGE.HTM"})
            QVERIFY2(offered.contains(QLatin1String(name)), name);
        const QByteArray page = readFileBytes(server.share.file(QStringLiteral("files.htm")));
        const auto body = [&](const QByteArray& path) {
            const HttpReplyParts reply =
                parseReply(rawExchange(server.port, "GET /" + path + " HTTP/1.1\r\n\r\n"));
            return reply.status == 200 ? reply.body : QByteArray::number(reply.status);
        };
        for (const auto& [link, bytes] : {std::pair<QByteArray, QByteArray>{"readme.txt", "lower"},
                                          {"README.TXT", "upper"},
                                          {"OTHER.TXT", "other"},
                                          {"other.TXT", "other"}}) {
            if (link != "other.TXT")
                QVERIFY2(
                    page.contains(QByteArray("/" + link + ">http://127.0.0.1/" + link + "</a>")),
                    link.constData());
            QCOMPARE(body(link), bytes);
        }
        QCOMPARE(body("Page.htm"), QByteArray("mixed page\r\n"));
        QCOMPARE(body("PAGE.HTM"), QByteArray("upper page\r\n"));
    }

    void fileFollowsItsHead_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("small") << 5000;
        // Far more than a socket buffer holds: the head must still come first, whole.
        QTest::newRow("large") << 9 * 1024 * 1024 + 3;
    }
    void fileFollowsItsHead() {
        QFETCH(int, size);
        Server server;
        const QByteArray bytes = bytesOfSize(size, 3);
        server.add(QStringLiteral("a.zip"), bytes);
        RawClient client(server.port, "GET /a.zip HTTP/1.1\r\n\r\n", 30000);
        const QByteArray got = client.waitForReply();
        const HttpReplyParts reply = parseReply(got);
        QCOMPARE(reply.status, 200);
        QCOMPARE(headerValue(reply, "Content-Length"), QByteArray::number(size));
        QCOMPARE(got.size(), reply.head.size() + 2 + bytes.size());
        QVERIFY(reply.body == bytes);
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
    }

    void slowReaderLeavesTheServerAnswering() {
        Server server;
        const QByteArray bytes = bytesOfSize(32 * 1024 * 1024 + 11);
        server.add(QStringLiteral("big.zip"), bytes);
        QList<qint64> totals;
        connect(&server.pool(), &ConnectionPool::bytesSentChanged, this,
                [&](int index, qint64 total) {
                    if (index == 1)
                        totals.append(total);
                });
        // The reader takes next to nothing until released: the socket fills and the download
        // waits.
        QTcpSocket slow;
        slow.setReadBufferSize(1024);
        slow.connectToHost(QStringLiteral("127.0.0.1"), server.port);
        QVERIFY(slow.waitForConnected(5000));
        slow.write("GET /big.zip HTTP/1.1\r\n\r\n");
        QTRY_VERIFY(!totals.isEmpty() && totals.last() > 0);
        QTest::qWait(300);
        const qint64 stalledAt = server.pool().connectionBytesSent(1);
        QVERIFY2(stalledAt > 0 && stalledAt < bytes.size(), QByteArray::number(stalledAt));
        // Meanwhile other connections are answered at once.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(withoutDate(rawExchange(server.port, "GET /index.htm HTTP/1.1\r\n\r\n", 5000)),
                     pageAnswer(200, page("Home")));
        QCOMPARE(server.pool().connectionBytesSent(1), stalledAt);
        slow.setReadBufferSize(0);
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (slow.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 60000) {
            slow.waitForReadyRead(20);
            got += slow.readAll();
            QCoreApplication::processEvents();
        }
        got += slow.readAll();
        QVERIFY(parseReply(got).body == bytes);
        // Totals grew while streaming and fell to 0 once the whole file was handed over.
        QVERIFY(totals.size() > 2);
        for (qsizetype i = 1; i + 1 < totals.size(); ++i)
            QVERIFY(totals[i] > totals[i - 1]);
        QCOMPARE(totals.last(), qint64(0));
        QCOMPARE(server.pool().connectionBytesSent(1), qint64(0));
    }

    void peerGoneMidDownloadEndsCleanly() {
        Server server;
        const QByteArray bytes = bytesOfSize(48 * 1024 * 1024);
        server.add(QStringLiteral("big.zip"), bytes);
        {
            QTcpSocket peer;
            peer.setReadBufferSize(64 * 1024); // takes a little, then stops reading
            peer.connectToHost(QStringLiteral("127.0.0.1"), server.port);
            QVERIFY(peer.waitForConnected(5000));
            peer.write("GET /big.zip HTTP/1.1\r\n\r\n");
            QTRY_VERIFY(peer.bytesAvailable() > 0);
            QTRY_VERIFY(server.pool().connectionBytesSent(1) > 0);
            peer.abort(); // unread bytes: the system resets the connection
        }
        // The download ends, its slot is freed and its total is back to 0.
        QTRY_COMPARE(server.pool().slot(1)->state(), EventSocket::State::Closed);
        QCOMPARE(server.pool().connectionBytesSent(1), qint64(0));
        // The server goes on serving, the same slot included.
        QCOMPARE(withoutDate(rawExchange(server.port, "GET /index.htm HTTP/1.1\r\n\r\n", 5000)),
                 pageAnswer(200, page("Home")));
        RawClient whole(server.port, "GET /big.zip HTTP/1.1\r\n\r\n", 60000);
        QVERIFY(parseReply(whole.waitForReply()).body == bytes);
    }

    void manyDownloadsAtOnceAreEachWhole() {
        Server server;
        QList<QByteArray> files;
        for (int i = 0; i < 6; ++i) {
            files.append(bytesOfSize(3 * 1024 * 1024 + i * 977, i + 1));
            server.add(QStringLiteral("f%1.zip").arg(i), files.last());
        }
        QList<std::shared_ptr<RawClient>> clients;
        for (int i = 0; i < files.size(); ++i)
            clients.append(std::make_shared<RawClient>(
                server.port, "GET /f" + QByteArray::number(i) + ".zip HTTP/1.1\r\n\r\n", 60000));
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY(parseReply(clients[i]->waitForReply()).body == files[i]);
            QVERIFY(clients[i]->closedByServer());
        }
        QCOMPARE(server.engine->counters().downloadCount(), qint64(files.size()));
        QTRY_COMPARE(server.connectedSlots(), 0);
    }
};

TAVLO_TEST_MAIN_CORE(TestDownloads)
#include "test_downloads.moc"
