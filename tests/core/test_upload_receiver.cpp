/*
 * Drives the receiver of the peer upload protocol. A sender writes "UPLOAD FILE||name||", waits
 * for UploadReceiver::Begin, sends the file's bytes and ends with UploadReceiver::Terminator. The
 * helpers turn this into RawClient steps for a well-behaved sender and list the share folder,
 * including the hidden ".tavlo-upload-" files that running uploads are received into. UploadServer
 * turns uploading on and exposes the upload state of the pool. Tests check the received file, the
 * count, the activity pane, the server log, listing and serving. They also check that refused,
 * interrupted, concurrent or conflicting uploads leave the share's entries as they were.
 */
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"
#include "UploadReceiver.h"
#include "UploadTempFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace serving;

namespace {
// For "a.txt" this gives "UPLOAD FILE||a.txt||". The name's bytes are placed as given, so names
// holding "||", control characters or decomposed letters reach the server unchanged.
QByteArray command(const QByteArray& name) {
    // A sending peer writes the command word in two pieces, then the name.
    return "UPLOAD" + QByteArray(" FILE") + "||" + name + "||";
}

// The steps of a well-behaved sender: the command, then after BEGINTRANSFER the file in
// pieces of 2048 bytes (each its own chunk) and "END".
QList<RawClient::Step> sendingPeer(const QByteArray& name, const QByteArray& data,
                                   int pieceMs = 0) {
    // The data is sent only after the server's Begin reply. An empty file sends only the command,
    // the wait and the terminator.
    QList<RawClient::Step> steps{RawClient::send(command(name)),
                                 RawClient::expect(UploadReceiver::Begin)};
    // With pieceMs above 0, a pause follows each piece, so each arrives as its own read. For
    // example, 300 * 1024 + 17 bytes make 150 full pieces and one of 17.
    for (qsizetype at = 0; at < data.size(); at += 2048) {
        steps.append(RawClient::send(data.mid(at, 2048)));
        if (pieceMs > 0)
            steps.append(RawClient::pause(pieceMs));
    }
    steps.append(RawClient::send(UploadReceiver::Terminator));
    return steps;
}

// Sorted by name and including hidden entries, so the lists taken before and after a test compare
// exactly.
QStringList entries(const TempFolder& folder) {
    return QDir(folder.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The hidden files running uploads are received into.
QStringList uploadFiles(const TempFolder& folder) {
    return entries(folder).filter(QRegularExpression(QStringLiteral("^\\.tavlo-upload-")));
}
} // namespace

// The receiving side of the peer upload, driven by a raw client that speaks the protocol as a
// sending peer does.
class TestUploadReceiver : public QObject {
    Q_OBJECT

    struct UploadServer : Server {
        // With uploading allowed, a sender gets Begin. The plain Server in
        // refusedWhenUploadingIsOff has it off.
        UploadServer() { engine->uploadPolicy().setUploadingAllowed(true); }
        const UploadState& upload() { return pool().uploads().state(); }
    };

private slots:
    void uploadIsWrittenAnnouncedAndOffered_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieceMs");
        // Rows: 1500 bytes sent together with the terminator, many small pieces with a 1 ms pause
        // after each, and an empty file.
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
        // The empty file keeps the sender's own steps, where the terminator follows Begin alone.
        if (pieceMs == 0 && size > 0) { // the data and the terminator as one chunk
            steps = {steps[0], steps[1], RawClient::send(data + UploadReceiver::Terminator)};
        }
        RawClient client(server.port, steps, 30000);
        // Begin is the only reply. The server then closes the connection normally rather than
        // resetting it.
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("song.mp3"))), data);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
        // After the end, neither flag is left set and slot is back at 0.
        QVERIFY(!server.upload().receiving);
        QVERIFY(!server.upload().transferInProgress);
        QCOMPARE(server.upload().slot, 0);

        // Pane: Initiated and Complete, each with the name in magenta.
        const QString all = server.activity.allText();
        QVERIFY(all.contains(QStringLiteral(" File Transfer Initiated...song.mp3\r\n")));
        QVERIFY(all.contains(QStringLiteral(" File Transfer Complete...song.mp3\r\n")));
        // Two magenta pieces, one per line, each being exactly the name and its line end.
        int magenta = 0;
        for (const RecordingActivity::Piece& p : server.activity.pieces)
            magenta +=
                p.colour == ActivityColour::Magenta && p.text == QStringLiteral("song.mp3\r\n");
        QCOMPARE(magenta, 2);
        const QString log = QString::fromLatin1(server.serverLog());
        // t matches the date, optionally followed by a time with AM or PM. Each line follows a
        // blank line in the log, and the Complete line must be the log's last.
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

        // Offered: listed in files.htm and served.
        QVERIFY(server.filesPage().contains("/SONG.MP3"));
        // An empty file is listed but not fetched, because a zero-length body cannot be compared.
        if (size > 0)
            QCOMPARE(parseReply(rawExchange(server.port, "GET /song.mp3 HTTP/1.1\r\n\r\n")).body,
                     data);
        QVERIFY(server.ui.messages().isEmpty());
    }

    // A name sent decomposed is stored composed (NFC), the one form names are compared in.
    void decomposedNameIsStoredComposed() {
        // "cafe" followed by CC 81 is "e" plus a combining acute accent. Only the precomposed
        // "café.txt" may appear among the .txt entries.
        UploadServer server;
        RawClient client(server.port, sendingPeer("cafe\xCC\x81.txt", "data"), 5000);
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QTRY_COMPARE(server.engine->counters().uploadCount(), qint64(1));
        QCOMPARE(entries(server.share).filter(QStringLiteral(".txt")),
                 QStringList{QStringLiteral("caf\u00E9.txt")});
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("caf\u00E9.txt"))),
                 QByteArray("data"));
    }

    // A small file arrives whole with its command: it ends like any other upload (Complete
    // line, counter, offered), and then the notice says so.
    void wholeUploadWithItsCommandInOneChunk() {
        UploadServer server;
        // Command, data and terminator arrive in one write. The receiver must split off the
        // command and the name before writing.
        RawClient client(server.port, command("one.txt") + "hello worldEND");
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        // Only the data reaches the file, not the command and the name.
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("one.txt"))),
                 QByteArray("hello world"));
        QCOMPARE(server.ui.texts(QStringLiteral("notice")),
                 QStringList{QStringLiteral("File received.")});
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
        QVERIFY(!server.upload().receiving);
        QVERIFY(server.activity.allText().contains(
            QStringLiteral(" File Transfer Complete...one.txt\r\n")));
        QVERIFY(server.serverLog().contains(" File Transfer Complete...one.txt\r\n"));
        QVERIFY(server.filesPage().contains("/ONE.TXT"));
    }

    // The longest name a file can have on disk is taken like any other.
    void longestNameIsTaken() {
        UploadServer server;
        // 251 letters plus ".txt" make 255 bytes. refusedNames shows that 256 is refused.
        const QByteArray name = QByteArray(251, 'n') + ".txt";
        RawClient client(server.port, sendingPeer(name, "long"), 10000);
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        QCOMPARE(readFileBytes(server.share.file(QString::fromLatin1(name))), QByteArray("long"));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
    }

    void commandAndNameArrivingInPieces() {
        UploadServer server;
        // The command word and the name are split across three writes. The two blanks before "||"
        // are dropped, which gives "pieces.txt".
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
        // "END" split over two reads is not recognised as the end, so it is written as data. The
        // hold leaves the upload open until "xyzEND" arrives as one read.
        RawClient client(server.port,
                         {RawClient::send(command("split.txt")),
                          RawClient::expect(UploadReceiver::Begin), RawClient::send("abcEN"),
                          RawClient::pause(150), RawClient::send("D"), RawClient::pause(150),
                          RawClient::hold(), RawClient::send("xyzEND")},
                         10000);
        QTRY_COMPARE(client.received(), QByteArray(UploadReceiver::Begin));
        const auto receivedSoFar = [&] {
            const QStringList hidden = uploadFiles(server.share);
            return hidden.size() == 1 &&
                   readFileBytes(server.share.file(hidden.first())) == QByteArray("abcEND");
        };
        // QTRY because the hidden file fills while the client waits. At that point "abcEND" is all
        // data and the upload is still receiving.
        QTRY_VERIFY(receivedSoFar());
        QVERIFY(server.upload().receiving); // still open
        client.release();
        client.waitForReply();
        QVERIFY(client.closedByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("split.txt"))),
                 QByteArray("abcENDxyz"));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
    }

    // Until "END" the upload is a hidden file: its name is neither taken, listed nor served, so
    // a crash or a lost connection leaves nothing that is offered.
    void uploadIsHiddenUntilItsEnd() {
        UploadServer server;
        // The two parts use different patterns, so the final file shows they were joined in order.
        const QByteArray first = bytesOfSize(5000, 4);
        const QByteArray rest = bytesOfSize(3000, 5);
        RawClient client(server.port,
                         {RawClient::send(command("movie.avi")),
                          RawClient::expect(UploadReceiver::Begin), RawClient::send(first),
                          RawClient::hold(), RawClient::send(rest + UploadReceiver::Terminator)},
                         20000);
        const auto receivedSoFar = [&] {
            const QStringList hidden = uploadFiles(server.share);
            return hidden.size() == 1 && readFileBytes(server.share.file(hidden.first())) == first;
        };
        QTRY_VERIFY(receivedSoFar());
        const QString hidden = uploadFiles(server.share).first();
        QVERIFY(!QFileInfo::exists(server.share.file(QStringLiteral("movie.avi"))));
        // Rebuilding files.htm now must still list neither the final name nor the hidden file.
        server.reload(); // as another upload's end would
        const QString files =
            QString::fromLatin1(readFileBytes(server.share.file(QStringLiteral("files.htm"))));
        QVERIFY(!files.contains(QStringLiteral("movie"), Qt::CaseInsensitive));
        QVERIFY(!files.contains(QStringLiteral("tavlo-upload"), Qt::CaseInsensitive));
        // Neither the hidden name nor the final one may serve the received bytes, checked by the
        // first 64 of them.
        for (const QString& name : {hidden, QStringLiteral("movie.avi")})
            QVERIFY(!rawExchange(server.port, "GET /" + name.toUtf8() + " HTTP/1.1\r\n\r\n")
                         .contains(first.left(64)));

        client.release();
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("movie.avi"))), first + rest);
        QVERIFY(uploadFiles(server.share).isEmpty());
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
    }

    // A file of the upload's name that appeared while it ran is never replaced: the upload
    // fails like a write failure.
    void nameTakenBeforeTheEndIsKept_data() {
        QTest::addColumn<QString>("appeared");
        QTest::newRow("same name") << QStringLiteral("song.mp3");
        QTest::newRow("other case") << QStringLiteral("Song.MP3");
    }
    // Tried with the upload's own name and with a different case, which shows names are compared
    // without case.
    void nameTakenBeforeTheEndIsKept() {
        QFETCH(QString, appeared);
        UploadServer server;
        RawClient client(server.port,
                         {RawClient::send(command("song.mp3")),
                          RawClient::expect(UploadReceiver::Begin), RawClient::send("ours "),
                          RawClient::hold(), RawClient::send("tooEND")},
                         20000);
        QTRY_COMPARE(client.received(), QByteArray(UploadReceiver::Begin));
        QTRY_VERIFY(server.upload().receiving);
        // The other file appears while the sender is held after "ours ".
        server.share.write(appeared, "theirs");
        // The expected list is taken now but leaves out the running hidden file, because a failed
        // naming must remove it.
        QStringList expected = entries(server.share); // with the upload's hidden file gone
        for (const QString& running : uploadFiles(server.share))
            expected.removeOne(running);

        client.release();
        QCOMPARE(client.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(client.closedByServer());
        // The appeared file keeps its content. No count, no Complete line and no dialog follow,
        // although the sender still saw only Begin.
        QCOMPARE(readFileBytes(server.share.file(appeared)), QByteArray("theirs"));
        QCOMPARE(entries(server.share), expected);
        QVERIFY(!server.upload().receiving);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
        QVERIFY(!server.activity.allText().contains(QStringLiteral("File Transfer Complete")));
        QVERIFY(server.ui.shown().isEmpty());
    }

    // Giving an upload its name never replaces a file, by the file system's rename or by the
    // link that stands in for it where that rename is refused.
    void namingNeverReplaces_data() {
        QTest::addColumn<bool>("byLink");
        QTest::addColumn<bool>("taken");
        QTest::newRow("rename, free name") << false << false;
        QTest::newRow("rename, name taken") << false << true;
        QTest::newRow("link, free name") << true << false;
        QTest::newRow("link, name taken") << true << true;
    }
    // Each naming call must return true only when the target was free. If the name was taken, the
    // target keeps "old" and the source file stays.
    void namingNeverReplaces() {
        QFETCH(bool, byLink);
        QFETCH(bool, taken);
        TempFolder folder;
        const QString from =
            folder.write(QLatin1String(UploadTempFile::Prefix) + QLatin1String("x"), "new");
        const QString to = folder.file(QStringLiteral("a.bin"));
        if (taken)
            folder.write(QStringLiteral("a.bin"), "old");
        QCOMPARE(byLink ? LinkThenUnlink(from, to) : RenameNoReplace(from, to), !taken);
        QCOMPARE(readFileBytes(to), QByteArray(taken ? "old" : "new"));
        QCOMPARE(QFileInfo::exists(from), taken);
    }

    void refusedWhenUploadingIsOff() {
        // A plain Server has uploading off, as the QVERIFY confirms. The sender gets no Begin at
        // all and is closed.
        Server server;
        QVERIFY(!server.engine->uploadPolicy().uploadingAllowed());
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
        // When atOnce is empty, the row uses a sender's steps. Otherwise atOnce is written in a
        // single chunk without waiting for Begin.
        QTest::addColumn<QByteArray>("atOnce"); // what is sent in one chunk; empty: a peer's steps
        const auto row = [](const char* tag, const QByteArray& name,
                            const QByteArray& atOnce = {}) {
            QTest::newRow(tag) << name << atOnce;
        };
        row("parent folder", QByteArray("../escape.txt"));
        row("folder part", QByteArray("sub/x.txt"));
        row("backslash", QByteArray("..\\x.txt"));
        row("hidden", QByteArray(".profile"));
        row("pipe in name", QByteArray("a|b.txt"));
        row("next-line control", QByteArray("a\xC2\x85.txt"));
        row("right-to-left override", QByteArray("evil\xE2\x80\xAEtxt.exe"));
        row("empty", QByteArray(""));
        row("existing file, other case", QByteArray("INDEX.HTM"));
        row("existing file", QByteArray("notfound.htm"));
        // Longer than a file name on disk can be: refused before the file is sent.
        row("256 bytes", QByteArray(252, 'n') + ".txt");
        // 148 letters of two bytes each plus ".txt" make 300 bytes, although the name has only 152
        // characters.
        row("300 bytes, two-byte letters", QByteArray(148, 'n').replace("n", "\xC3\xA9") + ".txt");
        // "a" is no name of its own: "b.zip||" would become the file's first bytes.
        row("separator in the name", QByteArray("a||b.zip"));
        // Pages are the owner's to add, never a peer's.
        row("a page", QByteArray("evil.htm"));
        row("a page, other case", QByteArray("Evil.HTML"));
        // Look-alikes of other names (trailing blanks are the protocol's and removed).
        row("trailing dot", QByteArray("notes.txt."));
        row("leading blank", QByteArray(" lead.txt"));
        row("byte-order mark", QByteArray("\xEF\xBB\xBF"
                                          "bom.txt"));
        // Its composed form equals the "café.txt" that refusedNames adds, so it conflicts with
        // that file.
        row("decomposed look-alike of a file", QByteArray("cafe\xCC\x81.txt"));
        // A sender that does not wait for BEGINTRANSFER: still no protocol bytes in any file.
        row("separator in the name, whole upload at once", QByteArray("a||b.zip"),
            command("a||b.zip") + "helloEND");
        // CommandLimit bytes of name follow the command word with no closing "||".
        row("a name that never closes", QByteArray(),
            "UPLOAD FILE||" + QByteArray(UploadReceiver::CommandLimit, 'a'));
    }
    // Creating "sub" lets a folder part land in it if allowed. The added "café.txt" gives the
    // decomposed look-alike a file to conflict with.
    void refusedNames() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, atOnce);
        UploadServer server;
        QDir(server.share.path()).mkpath(QStringLiteral("sub"));
        server.add(QStringLiteral("caf\u00E9.txt"), "composed");
        const QStringList before = entries(server.share);
        const QByteArray index = readFileBytes(server.share.file(QStringLiteral("index.htm")));
        RawClient client(server.port,
                         atOnce.isEmpty() ? sendingPeer(name, "overwritten?")
                                          : QList<RawClient::Step>{RawClient::send(atOnce)},
                         5000);
        QCOMPARE(client.waitForReply(), QByteArray());
        QVERIFY(client.closedByServer());
        // Nothing new may appear in the share, in "sub" or above the share, and index.htm must
        // keep its bytes.
        QCOMPARE(entries(server.share), before);
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("sub/x.txt"))));
        QVERIFY(!QFileInfo::exists(
            QFileInfo(server.share.path() + QStringLiteral("/../escape.txt")).absoluteFilePath()));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("index.htm"))), index);
        QVERIFY(!server.upload().receiving);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
    }

    // The sender goes quiet after 10000 bytes. Its 800 ms run out before "END", and it is gone
    // once the block ends.
    void interruptedUploadIsRemovedAndTheNextOneRuns() {
        UploadServer server;
        const QStringList before = entries(server.share);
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
        // QTRY because the server notices the lost sender only later. At that point no partial
        // file remains under any name, and cut.zip is free.
        QTRY_VERIFY(!server.upload().receiving);
        QVERIFY(!server.upload().transferInProgress);
        QCOMPARE(entries(server.share), before); // no partial file under any name
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));

        // The same name now arrives whole, so the interrupted upload left nothing that blocks it.
        RawClient next(server.port, sendingPeer("cut.zip", "whole"));
        QCOMPARE(next.waitForReply(), QByteArray(UploadReceiver::Begin));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("cut.zip"))), QByteArray("whole"));
    }

    void secondUploadWhileOneRunsIsDroppedAndOtherConnectionsStillClose() {
        UploadServer server;
        // The first upload is held after "part one ", so it stays receiving while the other
        // connections below come and go.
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
        QCOMPARE(withoutDate(browser.waitForReply()), pageAnswer(200, page("Home")));
        QVERIFY(browser.closedByServer());

        // A request refused on another connection ends that connection only, not the upload.
        RawClient broken(server.port, "User-Agent: x/1\r\n\r\n");
        QCOMPARE(parseReply(broken.waitForReply()).status, 400);
        QVERIFY(broken.closedByServer());
        QVERIFY(server.upload().receiving);

        // Released, the first upload finishes with both parts joined and counted once.
        running.release();
        QCOMPARE(running.waitForReply(), QByteArray(UploadReceiver::Begin));
        QVERIFY(running.closedByServer());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("first.zip"))),
                 QByteArray("part one part two"));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
    }
};

TAVLO_TEST_MAIN_CORE(TestUploadReceiver)
#include "test_upload_receiver.moc"
