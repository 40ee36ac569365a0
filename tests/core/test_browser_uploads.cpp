#include "ActivityReport.h"
#include "BrowserUploadAnswer.h"
#include "EntryLines.h"
#include "HttpReplyParts.h"
#include "MultipartReader.h"
#include "RawClient.h"
#include "ServingFixture.h"
#include "ShareNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <thread>

#include <sys/stat.h>

using namespace serving;

namespace {
QStringList hiddenUploads(const TempFolder& folder) {
    return QDir(folder.path())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.tavlo-upload-")));
}

QString curl() {
    return QStandardPaths::findExecutable(QStringLiteral("curl"));
}

// The status curl reports, and what it received.
struct CurlAnswer {
    int status = 0;
    QByteArray body;
};
CurlAnswer runCurl(const QStringList& args) {
    TempFolder out;
    const ToolRun run =
        runTool(curl(), QStringList{QStringLiteral("-sS"), QStringLiteral("-o"),
                                    out.file(QStringLiteral("body")), QStringLiteral("-w"),
                                    QStringLiteral("%{http_code}")} +
                            args);
    return {run.finished ? run.out.toInt() : -1, readFileBytes(out.file(QStringLiteral("body")))};
}

struct UploadServer : Server {
    UploadServer() { engine->uploadPolicy().setUploadingAllowed(true); }
    // What a received file leaves: the file itself, the count, both logs, the pane, files.htm.
    void verifyReceived(const QString& name, const QByteArray& bytes, qint64 count) {
        QCOMPARE(readFileBytes(share.file(name)), bytes);
        QCOMPARE(engine->counters().uploadCount(), count);
        const QByteArray complete = QByteArray(ActivityTexts::Complete) + name.toUtf8();
        QVERIFY(serverLog().contains(complete));
        QVERIFY(activity.allText().contains(QLatin1String(ActivityTexts::Complete) + name));
        QVERIFY2(filesPage().contains(FilesEntryLine(QStringLiteral("127.0.0.1"), name.toUpper())),
                 qPrintable(name));
    }
};
} // namespace

// Records what the reader reports, as text: "[name]data|" per part ("[-]" for a field).
struct RecordingParts : MultipartReader::Sink {
    QByteArray seen;
    void partBegin(const std::optional<QByteArray>& fileName) override {
        seen += "[" + fileName.value_or("-") + "]";
    }
    void partData(QByteArrayView bytes) override { seen += bytes.toByteArray(); }
    void partEnd() override { seen += "|"; }
};

// Uploads from browsers over real loopback connections: curl sends them as a page's script
// (PUT) and a form without script (multipart POST) do.
class TestBrowserUploads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (curl().isEmpty())
            QSKIP("curl is not installed");
    }

    // However the body is cut into pieces, the parts come out whole; a boundary's look-alike in
    // a file is data.
    void multipartInPiecesOfEverySize() {
        const QByteArray body =
            "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; "
            "filename=\"a %22b%22;c.txt\"\r\nContent-Type: text/plain\r\n\r\n"
            "one\r\n--XyQ\r\n--Xy\r\n--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\n"
            "field\r\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n\r\n"
            "\r\n--XyZ\r\n\r\nno headers\r\n--XyZ--\r\nepilogue";
        const QByteArray expected =
            "[a \"b\";c.txt]one\r\n--XyQ\r\n--Xy|[-]field|[]|[-]no headers|";
        for (qsizetype piece = 1; piece <= body.size(); ++piece) {
            MultipartReader reader("XyZ");
            RecordingParts parts;
            for (qsizetype at = 0; at < body.size(); at += piece)
                QVERIFY(reader.feed(
                    QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)), parts));
            QVERIFY(reader.finished());
            QCOMPARE(parts.seen, expected);
        }
        // A body that breaks off, or whose boundary is followed by junk.
        MultipartReader cut("XyZ");
        RecordingParts parts;
        QVERIFY(cut.feed(body.left(120), parts));
        QVERIFY(!cut.finished());
        MultipartReader junk("XyZ");
        QVERIFY(!junk.feed("--XyZjunk\r\n", parts));
    }

    void putOfOneFile_data() {
        QTest::addColumn<QString>("name"); // as the file is called
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("existing"); // a file already in the share folder
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("maxMB");
        QTest::addColumn<int>("status");
        const QString none;
        QTest::newRow("plain, 1 MiB")
            << "photo.jpg" << qint64(1 << 20) << none << true << 4096 << 201;
        QTest::newRow("empty") << "empty.zip" << qint64(0) << none << true << 4096 << 201;
        QTest::newRow("blanks") << "my holiday.mp3" << qint64(5000) << none << true << 4096 << 201;
        QTest::newRow("UTF-8") << QStringLiteral("Fotó ünnep €.jpg") << qint64(777) << none << true
                               << 4096 << 201;
        QTest::newRow("several MiB, with 100-continue")
            << "big.zip" << qint64(9 << 20) << none << true << 4096 << 201;
        QTest::newRow("exists in another case")
            << "Song.mp3" << qint64(10) << "SONG.MP3" << true << 4096 << 409;
        QTest::newRow("a page of the site")
            << "index.htm" << qint64(10) << none << true << 4096 << 400;
        // A page from anyone would be the owner's page, served from the owner's address.
        QTest::newRow("a page") << "evil.htm" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("a page, other case")
            << "Evil.HTML" << qint64(10) << none << true << 4096 << 400;
        // Look-alikes of other names.
        QTest::newRow("trailing dot") << "notes.txt." << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("trailing blank")
            << "notes.txt " << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("leading blank") << " lead.txt" << qint64(10) << none << true << 4096 << 400;
        // Refused, never stored as "bom.txt".
        QTest::newRow("byte-order mark")
            << QStringLiteral("\uFEFFbom.txt") << qint64(10) << none << true << 4096 << 400;
        // Stored composed (NFC), and so one name with the composed one already there.
        QTest::newRow("decomposed")
            << QStringLiteral("cafe\u0301.txt") << qint64(10) << none << true << 4096 << 201;
        QTest::newRow("decomposed look-alike of a file")
            << QStringLiteral("cafe\u0301.txt") << qint64(10) << QStringLiteral("caf\u00E9.txt")
            << true << 4096 << 409;
        QTest::newRow("composed look-alike of a decomposed file")
            << QStringLiteral("caf\u00E9.txt") << qint64(10) << QStringLiteral("cafe\u0301.txt")
            << true << 4096 << 409;
        QTest::newRow("a server page not in the folder")
            << "upload.htm" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("help page not in the folder")
            << "HELP.HTM" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("folder part")
            << "../escape.txt" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("encoded slash") << "a/b.txt" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("hidden") << ".profile" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("markup") << "a<b>.txt" << qint64(10) << none << true << 4096 << 400;
        QTest::newRow("too long") << QString(256, QLatin1Char('n')) << qint64(10) << none << true
                                  << 4096 << 400;
        QTest::newRow("over MaxUploadMB")
            << "huge.zip" << qint64((1 << 20) + 1) << none << true << 1 << 413;
        QTest::newRow("exactly MaxUploadMB")
            << "edge.zip" << qint64(1 << 20) << none << true << 1 << 201;
        QTest::newRow("uploading off")
            << "photo.jpg" << qint64(100) << none << false << 4096 << 403;
    }
    void putOfOneFile() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, existing);
        QFETCH(bool, allowed);
        QFETCH(int, maxMB);
        QFETCH(int, status);
        UploadServer server;
        server.engine->settings().setValue(QStringLiteral("MaxUploadMB"), QString::number(maxMB));
        server.engine->uploadPolicy().setUploadingAllowed(allowed);
        const QByteArray before = "what was there first";
        if (!existing.isEmpty())
            server.add(existing, before);
        const QByteArray pageBefore = readFileBytes(server.share.file(QStringLiteral("index.htm")));
        const QStringList entriesBefore = QDir(server.share.path()).entryList(QDir::Files);
        TempFolder source;
        const QByteArray bytes = bytesOfSize(size);
        const QString path = source.write(QStringLiteral("upload"), bytes);

        // Encoded as the page's script does (encodeURIComponent).
        const QString url = server.url(QStringLiteral("upload/") +
                                       QString::fromLatin1(QUrl::toPercentEncoding(name)));
        const CurlAnswer answer = runCurl({QStringLiteral("-T"), path, url});
        QCOMPARE(answer.status, status);
        QVERIFY(answer.body.contains("</html>"));
        QVERIFY(hiddenUploads(server.share).isEmpty());
        if (IsPageName(name))
            QVERIFY(answer.body.contains(BrowserUploadTexts::PageRefused));
        if (status == 201) {
            server.verifyReceived(name.normalized(QString::NormalizationForm_C), bytes, 1);
            QVERIFY(server.ui.shown().isEmpty()); // no message box for a browser upload
            return;
        }
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
        QVERIFY(!server.serverLog().contains(ActivityTexts::Complete));
        if (!existing.isEmpty())
            QCOMPARE(readFileBytes(server.share.file(existing)), before);
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("index.htm"))), pageBefore);
        QCOMPARE(QDir(server.share.path()).entryList(QDir::Files), entriesBefore);
    }

    // A form without script posts every chosen file in one multipart body.
    void postOfSeveralFiles() {
        UploadServer server;
        server.add(QStringLiteral("taken.zip"), "first");
        TempFolder source;
        const QByteArray a = bytesOfSize(300000, 1);
        const QByteArray b = bytesOfSize(2 << 20, 2);
        // A part boundary's own bytes inside a file must not end it.
        const QByteArray c = "--------------------------\r\n--x\r\n" + bytesOfSize(1000, 3);
        const QString pa = source.write(QStringLiteral("a"), a);
        const QString pb = source.write(QStringLiteral("b"), b);
        const QString pc = source.write(QStringLiteral("c"), c);
        const QString url = server.url(QStringLiteral("upload.htm"));
        CurlAnswer answer = runCurl(
            {QStringLiteral("-F"), QStringLiteral("file=@%1;filename=first file.mp3").arg(pa),
             QStringLiteral("-F"), QStringLiteral("file=@%1;filename=Ünïcode.zip").arg(pb),
             QStringLiteral("-F"), QStringLiteral("note=just a field"), QStringLiteral("-F"),
             QStringLiteral("file=@%1;filename=bounds.zip").arg(pc), url});
        QCOMPARE(answer.status, 201);
        server.verifyReceived(QStringLiteral("first file.mp3"), a, 3);
        server.verifyReceived(QStringLiteral("Ünïcode.zip"), b, 3);
        server.verifyReceived(QStringLiteral("bounds.zip"), c, 3);
        QVERIFY(answer.body.contains("first file.mp3: received"));

        // One refused among received ones: the answer tells each, the status the refusal.
        const QString pd = source.write(QStringLiteral("d"), "new one");
        answer = runCurl(
            {QStringLiteral("-F"), QStringLiteral("file=@%1;filename=TAKEN.ZIP").arg(pd),
             QStringLiteral("-F"), QStringLiteral("file=@%1;filename=new.zip").arg(pd),
             QStringLiteral("-F"), QStringLiteral("file=@%1;filename=a<script>.zip").arg(pd), url});
        QCOMPARE(answer.status, 409);
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("taken.zip"))),
                 QByteArray("first"));
        server.verifyReceived(QStringLiteral("new.zip"), "new one", 4);
        QVERIFY(answer.body.contains("TAKEN.ZIP: already exists"));
        QVERIFY(answer.body.contains("a&lt;script&gt;.zip: refused"));
        QVERIFY(!answer.body.contains("<script>"));

        // A form sent with its chooser left empty.
        const QString empty = source.write(QStringLiteral("empty"), QByteArray());
        answer =
            runCurl({QStringLiteral("-F"), QStringLiteral("file=@%1;filename=").arg(empty), url});
        QCOMPARE(answer.status, 400);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(4));
        QVERIFY(hiddenUploads(server.share).isEmpty());
    }

    // A form of many files is read as it arrives: the share folder is not listed per file, and
    // files.htm is rebuilt a few times in all, not once per file, ending as a full rebuild
    // leaves it. Names taken earlier in the same form, or by a file deleted by hand since, are
    // judged from what the server knows.
    void manyFilesInOnePost() {
        UploadServer server;
        server.add(QStringLiteral("gone.zip"), "deleted by hand below");
        QVERIFY(QFile::remove(server.share.file(QStringLiteral("gone.zip"))));
        constexpr int count = 300;
        const QByteArray boundary = "manyFilesBoundary";
        QByteArray body;
        const auto part = [&](const QByteArray& name, const QByteArray& bytes) {
            body += "--" + boundary +
                    "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                    "\"\r\nContent-Type: text/plain\r\n\r\n" + bytes + "\r\n";
        };
        for (int i = 0; i < count; ++i)
            part("many" + QByteArray::number(i) + ".txt", QByteArray::number(i));
        part("dup.txt", "first");
        part("DUP.TXT", "second");
        part("gone.zip", "again");
        body += "--" + boundary + "--\r\n";
        const QByteArray request =
            "POST /upload.htm HTTP/1.1\r\nContent-Type: multipart/form-data; "
            "boundary=" +
            boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

        QSignalSpy listed(&server.parts->content, &SiteContent::sharedFilesChanged);
        const QByteArray answer = rawExchange(server.port, request, 60000);
        QVERIFY2(answer.startsWith("HTTP/1.1 409 "), answer.left(200).constData());
        QVERIFY(answer.contains("DUP.TXT: already exists"));
        QVERIFY(answer.contains("gone.zip: received"));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(count + 2));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("dup.txt"))), QByteArray("first"));

        const QByteArray page = server.filesPage();
        // Each reload empties the shared-file list and fills it again: a handful, not 302.
        QVERIFY2(listed.size() <= 2 * 8, qPrintable(QString::number(listed.size())));
        for (int i = 0; i < count; i += 37)
            QVERIFY(page.contains(
                FilesEntryLine(QStringLiteral("127.0.0.1"), QStringLiteral("MANY%1.TXT").arg(i))));
        server.reload();
        QCOMPARE(server.filesPage(), page);
    }

    // The share folder is read away from the event loop: a page is answered while it is read
    // (here files_blank.htm is a pipe that gives its bytes only once the page has its answer).
    void pageAnsweredWhileTheFolderIsRead() {
        UploadServer server;
        const QString blank = server.share.file(QStringLiteral("files_blank.htm"));
        const QByteArray blankBytes = readFileBytes(blank);
        QVERIFY(QFile::remove(blank));
        QCOMPARE(::mkfifo(QFile::encodeName(blank).constData(), 0600), 0);
        RawClient client(server.port, "GET /index.htm HTTP/1.1\r\nConnection: close\r\n\r\n",
                         30000);
        std::thread feeder([&] {
            // At the latest after 10 s, so that a reading on the event loop ends too.
            QElapsedTimer waited;
            waited.start();
            while (!client.finished() && waited.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QFile pipe(blank);
            if (pipe.open(QIODevice::WriteOnly))
                pipe.write(blankBytes);
        });
        server.reload();
        const QByteArray meanwhile = client.finished() ? client.received() : QByteArray();
        feeder.join();
        QCOMPARE(parseReply(meanwhile).status, 200);
        QVERIFY(client.closedByServer());
    }

    // The names of a form's files go by the same rule as a PUT's: composed before they are
    // compared, pages and a byte-order mark refused, each said in the answer.
    void postOfNamesThatLookAlike() {
        UploadServer server;
        const QString cafe = QStringLiteral("caf\u00E9.txt");
        server.add(cafe, "first");
        TempFolder source;
        const QString pd = source.write(QStringLiteral("d"), "new one");
        const auto part = [&](const QString& name) {
            return QStringList{QStringLiteral("-F"),
                               QStringLiteral("file=@%1;filename=%2").arg(pd, name)};
        };
        const CurlAnswer answer =
            runCurl(part(QStringLiteral("cafe\u0301.txt")) + part(QStringLiteral("evil.htm")) +
                    part(QStringLiteral("\uFEFFbom.txt")) + part(QStringLiteral("fine.txt")) +
                    QStringList{server.url(QStringLiteral("upload.htm"))});
        QCOMPARE(answer.status, 409);
        QVERIFY(answer.body.contains(": already exists"));
        QVERIFY(answer.body.contains(
            QByteArray(QByteArray("evil.htm: ") + BrowserUploadTexts::PageRefused)));
        QVERIFY(answer.body.contains("bom.txt: refused"));
        server.verifyReceived(QStringLiteral("fine.txt"), "new one", 1);
        QCOMPARE(readFileBytes(server.share.file(cafe)), QByteArray("first"));
        QCOMPARE(QDir(server.share.path()).entryList({QStringLiteral("*.txt")}, QDir::Files),
                 (QStringList{cafe, QStringLiteral("fine.txt")}));
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("evil.htm"))));
    }

    // Answers a client gets before it sends its body, and requests that are no upload.
    void answersBeforeTheBody_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("too large") << QByteArray("PUT /upload/x.zip HTTP/1.1\r\nContent-Length: "
                                                 "99999999999999\r\n\r\n")
                                   << QByteArray("HTTP/1.1 413 ");
        QTest::newRow("no length")
            << QByteArray("PUT /upload/x.zip HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 411 ");
        QTest::newRow("chunked") << QByteArray("PUT /upload/x.zip HTTP/1.1\r\nTransfer-Encoding: "
                                               "chunked\r\n\r\n")
                                 << QByteArray("HTTP/1.1 411 ");
        QTest::newRow("two lengths") << QByteArray("PUT /upload/x.zip HTTP/1.1\r\nContent-Length: "
                                                   "5\r\nContent-Length: 6\r\n\r\n")
                                     << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("negative length")
            << QByteArray("PUT /upload/x.zip HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
            << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("not UTF-8") << QByteArray("PUT /upload/%FF.zip HTTP/1.1\r\nContent-Length: "
                                                 "5\r\n\r\n")
                                   << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("post without multipart")
            << QByteArray("POST /upload.htm HTTP/1.1\r\nContent-Length: 5\r\nContent-Type: "
                          "text/plain\r\n\r\n")
            << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("endless head")
            << QByteArray("PUT /upload/x.zip HTTP/1.1\r\nX: " + QByteArray(20000, 'a'))
            << QByteArray("HTTP/1.1 431 ");
    }
    void answersBeforeTheBody() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, status);
        UploadServer server;
        // The head arrives in small pieces, as a slow client sends it.
        QList<RawClient::Step> steps;
        for (qsizetype at = 0; at < head.size(); at += 7) {
            steps.append(RawClient::send(head.mid(at, 7)));
            if (at < 64)
                steps.append(RawClient::pause(5));
        }
        RawClient client(server.port, steps);
        const QByteArray reply = client.waitForReply();
        QVERIFY2(reply.startsWith(status), reply.left(80).constData());
        QVERIFY(client.closedByServer());
        QVERIFY(hiddenUploads(server.share).isEmpty());
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
    }

    // A client that stops sending is dropped when the upload's deadline has passed, and the
    // part it sent is removed; one that vanishes mid-body likewise.
    void stalledOrVanishedUploadLeavesNothing_data() {
        QTest::addColumn<bool>("vanish");
        QTest::newRow("stalls") << false;
        QTest::newRow("resets") << true;
    }
    void stalledOrVanishedUploadLeavesNothing() {
        QFETCH(bool, vanish);
        UploadServer server;
        ConnectionDeadlines quick;
        quick.uploadIdleMs = 400;
        quick.checkEveryMs = 50;
        server.pool().setDeadlines(quick);
        QList<RawClient::Step> steps{
            RawClient::send("PUT /upload/slow.zip HTTP/1.1\r\nContent-Length: 100000\r\n\r\n"),
            RawClient::send(bytesOfSize(30000)), RawClient::pause(150),
            RawClient::send(bytesOfSize(100)), RawClient::pause(100)};
        steps.append(vanish ? RawClient::reset() : RawClient::hold());
        RawClient client(server.port, steps, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(hiddenUploads(server.share).size(), 1, 3000);
        QElapsedTimer waited;
        waited.start();
        QTRY_VERIFY_WITH_TIMEOUT(hiddenUploads(server.share).isEmpty(), 4000);
        QCOMPARE(server.connectedSlots(), 0);
        // Pieces with pauses shorter than the deadline kept it alive.
        if (!vanish) {
            QVERIFY(waited.elapsed() >= 300);
            // The client's own thread sees the close when it next gets to run.
            QTRY_VERIFY_WITH_TIMEOUT(client.closedByServer() || client.resetByServer(), 2000);
        }
        client.release();
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("slow.zip"))));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
    }

    // A real browser: the page's chooser gets two files (and one whose name is markup), Upload
    // sends each with its progress, and both arrive byte-identical; the refused name is shown as
    // text, never as markup.
    void chromiumUploadsFromThePage() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        UploadServer server;
        TempFolder source;
        TempFolder profile;
        const QString markup = QStringLiteral("<img src=x onerror=alert(1)>.zip");
        const QByteArray first = bytesOfSize(3 * 1024 * 1024 + 17, 4);
        const QByteArray second = bytesOfSize(1000, 5);
        const QStringList paths{source.write(QStringLiteral("Holiday photo.jpg"), first),
                                source.write(QStringLiteral("notes ä.zip"), second),
                                source.write(markup, "x")};
        const ToolRun run = runTool(
            QStringLiteral("python3"),
            QStringList{QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/browser_upload.py"), chromium,
                        server.url(QStringLiteral("upload.htm")), profile.path()} +
                paths,
            120000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        QCOMPARE(QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("Holiday photo.jpg\treceived"),
                              QStringLiteral("notes ä.zip\treceived"),
                              markup + QStringLiteral("\trefused (400)"),
                              QStringLiteral("injected\t0")}));
        server.verifyReceived(QStringLiteral("Holiday photo.jpg"), first, 2);
        server.verifyReceived(QStringLiteral("notes ä.zip"), second, 2);
        QVERIFY(hiddenUploads(server.share).isEmpty());
    }

    // upload.htm tells the switch and the bound as they are now; the site's pages link to it
    // only while uploads are taken.
    void uploadPageAndLinksFollowTheSwitch() {
        UploadServer server;
        server.share.write(QStringLiteral("index.htm"),
                           readFileBytes(server.program.file(QStringLiteral("index.htm"))));
        server.engine->settings().setValue(QStringLiteral("MaxUploadMB"), QStringLiteral("250"));
        server.reload();
        for (const bool on : {true, false}) {
            server.engine->uploadPolicy().setUploadingAllowed(on);
            const QByteArray page = rawExchange(server.port, "GET /upload.htm HTTP/1.1\r\n\r\n");
            QVERIFY(page.startsWith("HTTP/1.1 200"));
            QCOMPARE(page.contains("type=file"), on);
            QCOMPARE(page.contains("at most 250 MB"), on);
            QCOMPARE(page.contains(BrowserUploadTexts::Off), !on);
            QVERIFY(!page.contains("<!--when"));
            const QByteArray index = rawExchange(server.port, "GET / HTTP/1.1\r\n\r\n");
            QCOMPARE(index.contains("\r\n<p><a href=/upload.htm>Upload</a></p>\r\n"), on);
            QCOMPARE(index.contains("<!--upload-link"), !on);
            const QByteArray files = rawExchange(server.port, "GET /files.htm HTTP/1.1\r\n\r\n");
            QCOMPARE(files.contains("&middot; <a href=\"/upload.htm\">Upload files</a></p>"), on);
        }
        // Without the template there is no such page.
        QFile::remove(server.program.file(QStringLiteral("upload_blank.htm")));
        QVERIFY(
            !rawExchange(server.port, "GET /upload.htm HTTP/1.1\r\n\r\n").contains("type=file"));
    }
};

TAVLO_TEST_MAIN_CORE(TestBrowserUploads)
#include "test_browser_uploads.moc"
