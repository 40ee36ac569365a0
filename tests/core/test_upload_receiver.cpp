#include "RawClient.h"
#include "ServingFixture.h"
#include "core/RequestParsing.h"
#include "core/UploadReceiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace serving;

namespace {
QByteArray command(const QByteArray& name) {
    // A sending peer writes the command word in two pieces, then the name.
    return "UPLOAD" + QByteArray(" FILE") + "||" + name + "||";
}

// The steps of a well-behaved sender: the command, then after BEGINTRANSFER the file in
// pieces of 2048 bytes (each its own chunk) and "END".
QList<RawClient::Step> sendingPeer(const QByteArray& name, const QByteArray& data,
                                   int pieceMs = 0) {
    QList<RawClient::Step> steps{RawClient::send(command(name)),
                                 RawClient::expect(UploadReceiver::Begin)};
    for (qsizetype at = 0; at < data.size(); at += 2048) {
        steps.append(RawClient::send(data.mid(at, 2048)));
        if (pieceMs > 0)
            steps.append(RawClient::pause(pieceMs));
    }
    steps.append(RawClient::send(UploadReceiver::Terminator));
    return steps;
}

QStringList entries(const TempFolder& folder) {
    return QDir(folder.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// The receiving side of the peer upload, driven by a raw client that speaks the protocol as a
// sending peer does.
class TestUploadReceiver : public QObject {
    Q_OBJECT

    struct UploadServer : Server {
        UploadServer() { engine->setUploadingAllowed(true); }
        const UploadState& upload() { return pool().uploads().state(); }
    };

private slots:
    void uploadIsWrittenAnnouncedAndOffered_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieceMs");
        QTest::newRow("data and END in one chunk") << 1500 << 0;
        QTest::newRow("many chunks") << 300 * 1024 + 17 << 1;
        QTest::newRow("empty file") << 0 << 0;
    }
    void uploadIsWrittenAnnouncedAndOffered() {
        QFETCH(int, size);
        QFETCH(int, pieceMs);
        UploadServer server;
        const QByteArray data = bytesOfSize(size, 3);
        QList<RawClient::Step> steps = sendingPeer("song.mp3", data, pieceMs);
        if (pieceMs == 0 && size > 0) { // the data and the terminator as one chunk
            steps = {steps[0], steps[1], RawClient::send(data + UploadReceiver::Terminator)};
        }
        RawClient client(server.port, steps, 30000);
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("song.mp3"))), data);
        QCOMPARE(server.engine->uploadCount(), qint64(1));
        QVERIFY(!server.upload().receiving);
        QVERIFY(!server.upload().transferInProgress);
        QCOMPARE(server.upload().slot, 0);

        // Pane: Initiated and Complete, each with the name in magenta.
        const QString all = server.activity.allText();
        QVERIFY(all.contains(QStringLiteral(" File Transfer Initiated...song.mp3\r\n")));
        QVERIFY(all.contains(QStringLiteral(" File Transfer Complete...song.mp3\r\n")));
        int magenta = 0;
        for (const RecordingActivity::Piece& p : server.activity.pieces)
            magenta +=
                p.colour == ActivityColour::Magenta && p.text == QStringLiteral("song.mp3\r\n");
        QCOMPARE(magenta, 2);
        const QString log = QString::fromLatin1(server.serverLog());
        const QString t =
            QStringLiteral("\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d\\d:\\d\\d [AP]M)?");
        QVERIFY(
            QRegularExpression(QStringLiteral("\r\n\r\n") + t +
                               QStringLiteral(" File Transfer Initiated\\.\\.\\.song\\.mp3\r\n"))
                .match(log)
                .hasMatch());
        QVERIFY(
            QRegularExpression(QStringLiteral("\r\n\r\n") + t +
                               QStringLiteral(" File Transfer Complete\\.\\.\\.song\\.mp3\r\n$"))
                .match(log)
                .hasMatch());

        // Offered at once: listed in files.htm and served.
        QVERIFY(
            readFileBytes(server.share.file(QStringLiteral("files.htm"))).contains("/SONG.MP3"));
        if (size > 0)
            QCOMPARE(rawExchange(server.port, "GET /song.mp3 HTTP/1.1\r\n\r\n"), data);
        QVERIFY(server.ui.messages().isEmpty());
    }

    void wholeUploadWithItsCommandInOneChunk() {
        UploadServer server;
        RawClient client(server.port, command("one.txt") + "hello worldEND");
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        // Only the data reaches the file, not the command and the name.
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("one.txt"))),
                 QByteArray("hello world"));
        QCOMPARE(server.ui.texts(QStringLiteral("notice")),
                 QStringList{QStringLiteral("File received.")});
        QCOMPARE(server.engine->uploadCount(), qint64(0));
        QVERIFY(!server.upload().receiving);
        QVERIFY(readFileBytes(server.share.file(QStringLiteral("files.htm"))).contains("/ONE.TXT"));
    }

    void commandAndNameArrivingInPieces() {
        UploadServer server;
        RawClient client(server.port,
                         {RawClient::send("UPL"), RawClient::pause(100),
                          RawClient::send("OAD FILE||pie"), RawClient::pause(100),
                          RawClient::send("ces.txt  ||"), RawClient::expect(UploadReceiver::Begin),
                          RawClient::send("xyzEND")});
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("pieces.txt"))), QByteArray("xyz"));
    }

    void terminatorSplitOverTwoChunksIsData() {
        UploadServer server;
        RawClient client(server.port,
                         {RawClient::send(command("split.txt")),
                          RawClient::expect(UploadReceiver::Begin), RawClient::send("abcEN"),
                          RawClient::pause(150), RawClient::send("D"), RawClient::pause(150),
                          RawClient::hold(), RawClient::send("xyzEND")},
                         10000);
        QTRY_COMPARE(client.received(), QByteArray(UploadReceiver::Begin));
        QTest::qWait(400);
        QVERIFY(server.upload().receiving); // still open
        client.release();
        client.waitForReply();
        QVERIFY(client.closedByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("split.txt"))),
                 QByteArray("abcENDxyz"));
        QCOMPARE(server.engine->uploadCount(), qint64(1));
    }

    void refusedWhenUploadingIsOff() {
        Server server;
        QVERIFY(!server.engine->uploadingAllowed());
        const QStringList before = entries(server.share);
        RawClient client(server.port, sendingPeer("a.zip", "data"), 5000);
        QCOMPARE(client.waitForReply(), QByteArray());
        QVERIFY(client.closedByServer());
        QCOMPARE(entries(server.share), before);
        QVERIFY(!server.serverLog().contains("File Transfer"));
        QVERIFY(!server.activity.allText().contains(QStringLiteral("File Transfer")));
        QVERIFY(!server.pool().uploads().state().receiving);
    }

    void refusedNames_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("parent folder") << QByteArray("../escape.txt");
        QTest::newRow("folder part") << QByteArray("sub/x.txt");
        QTest::newRow("backslash") << QByteArray("..\\x.txt");
        QTest::newRow("hidden") << QByteArray(".profile");
        QTest::newRow("pipe in name") << QByteArray("a|b.txt");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("existing file, other case") << QByteArray("INDEX.HTM");
        QTest::newRow("existing file") << QByteArray("notfound.htm");
    }
    void refusedNames() {
        QFETCH(QByteArray, name);
        UploadServer server;
        QDir(server.share.path()).mkpath(QStringLiteral("sub"));
        const QStringList before = entries(server.share);
        const QByteArray index = readFileBytes(server.share.file(QStringLiteral("index.htm")));
        RawClient client(server.port, sendingPeer(name, "overwritten?"), 5000);
        QCOMPARE(client.waitForReply(), QByteArray());
        QVERIFY(client.closedByServer());
        QCOMPARE(entries(server.share), before);
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("sub/x.txt"))));
        QVERIFY(!QFileInfo::exists(
            QFileInfo(server.share.path() + QStringLiteral("/../escape.txt")).absoluteFilePath()));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("index.htm"))), index);
        QVERIFY(!server.upload().receiving);
        QCOMPARE(server.engine->uploadCount(), qint64(0));
    }

    void nameThatNeverClosesIsRefused() {
        UploadServer server;
        const QStringList before = entries(server.share);
        RawClient client(server.port,
                         "UPLOAD FILE||" + QByteArray(UploadReceiver::CommandLimit, 'a'), 5000);
        QCOMPARE(client.waitForReply(), QByteArray());
        QVERIFY(client.closedByServer());
        QCOMPARE(entries(server.share), before);
    }

    void interruptedUploadIsRemovedAndTheNextOneRuns() {
        UploadServer server;
        {
            // The sender goes away before "END".
            RawClient client(server.port,
                             {RawClient::send(command("cut.zip")),
                              RawClient::expect(UploadReceiver::Begin),
                              RawClient::send(bytesOfSize(10000))},
                             800);
            QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
            QVERIFY(client.timedOut());
        }
        QTRY_VERIFY(!server.upload().receiving);
        QVERIFY(!server.upload().transferInProgress);
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("cut.zip"))));
        QCOMPARE(server.engine->uploadCount(), qint64(0));

        RawClient next(server.port, sendingPeer("cut.zip", "whole"));
        QCOMPARE(next.waitForReply(), QByteArray(UploadReceiver::Begin));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("cut.zip"))), QByteArray("whole"));
    }

    void secondUploadWhileOneRunsIsDroppedAndOtherConnectionsStillClose() {
        UploadServer server;
        QList<RawClient::Step> first{
            RawClient::send(command("first.zip")), RawClient::expect(UploadReceiver::Begin),
            RawClient::send("part one "), RawClient::hold(), RawClient::send("part twoEND")};
        RawClient running(server.port, first, 20000);
        QTRY_COMPARE(running.received(), QByteArray(UploadReceiver::Begin));
        QTRY_VERIFY(server.upload().receiving);

        // Another sender gets no answer and writes nothing.
        RawClient second(server.port, sendingPeer("second.zip", "other"), 700);
        QCOMPARE(second.waitForReply(), QByteArray());
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("second.zip"))));

        // A browser request meanwhile is answered and its connection closed.
        RawClient browser(server.port, "GET / HTTP/1.1\r\n\r\n");
        QCOMPARE(browser.waitForReply(), BuildPageResponse(page("Home")));
        QVERIFY(browser.closedByServer());

        // A request that fails on another connection ends that connection only, not the upload.
        RawClient broken(server.port, "User-Agent: x/1\r\n\r\n");
        QCOMPARE(broken.waitForReply(), QByteArray());
        QVERIFY(broken.closedByServer());
        QVERIFY(server.upload().receiving);

        running.release();
        QCOMPARE(running.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(running.closedByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("first.zip"))),
                 QByteArray("part one part two"));
        QCOMPARE(server.engine->uploadCount(), qint64(1));
    }
};

TAVLO_TEST_MAIN_CORE(TestUploadReceiver)
#include "test_upload_receiver.moc"
