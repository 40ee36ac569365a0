/*
 * Starts a real server from the serving fixture and talks to it over loopback with hand-written
 * HTTP requests. Each reply is split by parseReply, and the test checks its status, headers and
 * body, and then the engine's hit and download counters. Data-driven slots list their cases in the
 * matching _data function, and each case gets a fresh Server. Replies are compared after
 * withoutDate, so the time an answer was made does not matter.
 */
#include "FileTypes.h"
#include "HttpAnswer.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"

#include <QCoreApplication>
#include <QTest>

using namespace serving;

namespace {
// Sends one request on one connection and returns the raw reply. With the defaults, get(port,
// "a.zip") sends "GET /a.zip HTTP/1.1", then Host and Connection: close, then the blank line. Each
// extra header must end in "\r\n", because it is pasted in before that blank line.
QByteArray get(quint16 port, const QByteArray& path, const QByteArray& headers = {},
               const QByteArray& method = "GET", const QByteArray& version = "HTTP/1.1") {
    return rawExchange(port, method + " /" + path + ' ' + version +
                                 "\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n");
}
} // namespace

// What a browser gets over a real connection: the status and headers of every answer, its
// content type, ranges, HEAD, and what each kind of download counts and logs.
class TestAnswers : public QObject {
    Q_OBJECT

private slots:
    // A name ending in HTM, in any case, is a page and gets no Content-Disposition. Other types
    // are served inline or as an attachment by type. An unknown extension falls back to
    // application/octet-stream as an attachment.
    void everyOfferedTypeIsServedWithItsHeaders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("page") << QStringLiteral("about.htm") << QByteArray("text/html")
                              << QByteArray();
        QTest::newRow("page in capitals")
            << QStringLiteral("NEWS.HTM") << QByteArray("text/html") << QByteArray();
        QTest::newRow("mp3") << QStringLiteral("song.mp3") << QByteArray("audio/mpeg")
                             << QByteArray("inline; filename=\"song.mp3\"");
        QTest::newRow("jpg") << QStringLiteral("photo.JPG") << QByteArray("image/jpeg")
                             << QByteArray("inline; filename=\"photo.JPG\"");
        QTest::newRow("pdf") << QStringLiteral("paper.pdf") << QByteArray("application/pdf")
                             << QByteArray("inline; filename=\"paper.pdf\"");
        QTest::newRow("txt") << QStringLiteral("notes.txt") << QByteArray("text/plain")
                             << QByteArray("inline; filename=\"notes.txt\"");
        QTest::newRow("png") << QStringLiteral("logo.png") << QByteArray("image/png")
                             << QByteArray("inline; filename=\"logo.png\"");
        QTest::newRow("mp4") << QStringLiteral("clip.mp4") << QByteArray("video/mp4")
                             << QByteArray("inline; filename=\"clip.mp4\"");
        QTest::newRow("zip") << QStringLiteral("photos.zip") << QByteArray("application/zip")
                             << QByteArray("attachment; filename=\"photos.zip\"");
        QTest::newRow("unknown") << QStringLiteral("data.qqzx")
                                 << QByteArray("application/octet-stream")
                                 << QByteArray("attachment; filename=\"data.qqzx\"");
        // The plain filename replaces the non-ASCII ï with "_" but keeps the blank. filename*
        // carries the exact name in UTF-8 percent-encoding, where the blank becomes %20.
        QTest::newRow("blank and non-ASCII")
            << QStringLiteral("Mï Song.odt")
            << QByteArray("application/vnd.oasis.opendocument.text")
            << QByteArray("attachment; filename=\"M_ Song.odt\"; "
                          "filename*=UTF-8''M%C3%AF%20Song.odt");
    }
    void everyOfferedTypeIsServedWithItsHeaders() {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, disposition);
        Server server;
        // Pages get a small page as content, and every other type gets 3001 bytes.
        const QByteArray bytes = name.endsWith(QLatin1String("HTM"), Qt::CaseInsensitive)
                                     ? page("Page")
                                     : bytesOfSize(3001);
        server.add(name, bytes);
        // The name is percent-encoded in the path, so the blank and the ï travel as %20 and
        // %C3%AF.
        const HttpReplyParts reply = parseReply(get(server.port, QUrl::toPercentEncoding(name)));
        QCOMPARE(reply.status, 200);
        QCOMPARE(headerValue(reply, "Content-Type"), type);
        QCOMPARE(headerValue(reply, "Content-Length"), QByteArray::number(bytes.size()));
        QCOMPARE(headerValue(reply, "Connection"), QByteArray("close"));
        QVERIFY(!headerValue(reply, "Date").isEmpty());
        QCOMPARE(headerValue(reply, "Content-Disposition"), disposition);
        // A non-empty disposition marks a file rather than a page. Only files carry Accept-Ranges
        // and Last-Modified, and only they count as downloads.
        const bool file = !disposition.isEmpty();
        QCOMPARE(headerValue(reply, "Accept-Ranges"), file ? QByteArray("bytes") : QByteArray());
        if (file) {
            const QFileInfo info(server.share.file(name));
            // The times are compared in whole seconds, because an HTTP date has no finer
            // resolution.
            QCOMPARE(ParseHttpDate(headerValue(reply, "Last-Modified")).toSecsSinceEpoch(),
                     info.lastModified().toSecsSinceEpoch());
        }
        QVERIFY(reply.body == bytes);
        QCOMPARE(server.engine->counters().downloadCount(), qint64(file ? 1 : 0));
    }

    // Each of these names, except missing.zip, is on disk, yet each must answer 404: a type
    // flagged Hidden, a name with "|", a name starting with a dot, and a name that is not there.
    void hiddenTypesAndRefusedNamesAreNotFound() {
        Server server;
        server.add(QStringLiteral("secret.key"), "key");
        server.add(QStringLiteral("a|b.zip"), "pipe");
        server.add(QStringLiteral(".hidden.zip"), "dot");
        FileTypes& types = server.parts->content.fileTypes();
        // Flagging the KEY type as Hidden takes effect only after the reload rebuilds the
        // catalogue.
        types.row(types.find(QStringLiteral("KEY"))).flag = FileTypes::Hidden;
        server.reload();
        for (const QByteArray& path : {QByteArray("secret.key"), QByteArray("a%7Cb.zip"),
                                       QByteArray(".hidden.zip"), QByteArray("missing.zip")}) {
            const QByteArray raw = get(server.port, path);
            QCOMPARE(withoutDate(raw), pageAnswer(404, page("Not found")));
        }
        QCOMPARE(server.engine->counters().downloadCount(), qint64(0));
        // A file gone since the catalogue was made is not found either.
        server.add(QStringLiteral("gone.zip"), "gone");
        QFile::remove(server.share.file(QStringLiteral("gone.zip")));
        QCOMPARE(withoutDate(get(server.port, "gone.zip")), pageAnswer(404, page("Not found")));
    }

    // Each row gives a Range header for a 10000-byte file, with the expected status and
    // Content-Range and the slice of the file the body must hold.
    void rangesOverARealSocket_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("length");
        QTest::newRow("first bytes")
            << QByteArray("bytes=0-99") << 206 << QByteArray("bytes 0-99/10000") << 0 << 100;
        QTest::newRow("middle") << QByteArray("bytes=4000-5999") << 206
                                << QByteArray("bytes 4000-5999/10000") << 4000 << 2000;
        // A suffix range takes the last bytes: 10000 - 10 = 9990, up to 9999.
        QTest::newRow("suffix") << QByteArray("bytes=-10") << 206
                                << QByteArray("bytes 9990-9999/10000") << 9990 << 10;
        QTest::newRow("open end") << QByteArray("bytes=9000-") << 206
                                  << QByteArray("bytes 9000-9999/10000") << 9000 << 1000;
        // A start at the file's size cannot be met, so the answer is 416, naming only the size,
        // with an empty body.
        QTest::newRow("past the end")
            << QByteArray("bytes=10000-") << 416 << QByteArray("bytes */10000") << 0 << 0;
        // A malformed range, or more than one range, is ignored, and the whole file comes back
        // with 200.
        QTest::newRow("malformed") << QByteArray("bytes=x-9") << 200 << QByteArray() << 0 << 10000;
        QTest::newRow("two ranges")
            << QByteArray("bytes=0-9,20-29") << 200 << QByteArray() << 0 << 10000;
    }
    void rangesOverARealSocket() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(int, first);
        QFETCH(int, length);
        Server server;
        const QByteArray bytes = bytesOfSize(10000);
        server.add(QStringLiteral("a.zip"), bytes);
        const HttpReplyParts reply =
            parseReply(get(server.port, "a.zip", "Range: " + range + "\r\n"));
        QCOMPARE(reply.status, status);
        QCOMPARE(headerValue(reply, "Content-Range"), contentRange);
        QCOMPARE(headerValue(reply, "Content-Length"), QByteArray::number(length));
        QVERIFY(reply.body == bytes.mid(first, length));
    }

    void headGetsTheHeadOfGet() {
        Server server;
        server.add(QStringLiteral("song.mp3"), bytesOfSize(5000));
        // The empty path asks for the root, and song.mp3 is asked for twice.
        for (const QByteArray& path :
             {QByteArray(), QByteArray("song.mp3"), QByteArray("missing.htm"),
              QByteArray("index.htm"), QByteArray("song.mp3")}) {
            const QByteArray whole = get(server.port, path);
            const QByteArray head = get(server.port, path, {}, "HEAD");
            const HttpReplyParts reply = parseReply(whole);
            QVERIFY(reply.status == 200 || reply.status == 404);
            // The HEAD reply must equal the GET reply up to and including the two bytes after
            // reply.head, which is the head without the body.
            QCOMPARE(withoutDate(head), withoutDate(whole.left(reply.head.size() + 2)));
        }
        // A ranged HEAD still answers 206 but sends no body.
        const QByteArray partial = get(server.port, "song.mp3", "Range: bytes=10-19\r\n", "HEAD");
        QCOMPARE(parseReply(partial).status, 206);
        QCOMPARE(parseReply(partial).body, QByteArray());
        // Only the GET of the root is a hit: not its HEAD, nor index.htm by its name.
        QCOMPARE(server.engine->counters().hitCount(), qint64(1));
    }

    void clientOnHttp10GetsTheSameAnswer() {
        Server server;
        server.add(QStringLiteral("a.zip"), "zip bytes");
        // A request in HTTP/1.0 is still answered with an HTTP/1.1 status line.
        const HttpReplyParts reply = parseReply(get(server.port, "a.zip", {}, "GET", "HTTP/1.0"));
        QVERIFY(reply.head.startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(reply.body, QByteArray("zip bytes"));
        // A request line without its version is no HTTP/1.x request.
        QCOMPARE(parseReply(rawExchange(server.port, "GET /a.zip\r\n\r\n")).status, 400);
    }

    // The file is 2 MiB. mostSent bounds the file bytes that the progress reports may reach.
    void downloadsCountOnceAndResumesAreRequests_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<qint64>("mostSent"); // bytes of the file reported sent, at most
        const qint64 size = 2 * 1024 * 1024;
        QTest::newRow("whole") << QByteArray("GET") << QByteArray() << true << size;
        // A range that starts at 0 counts as a download even though it is partial, while a range
        // from further on is a resume and is not counted.
        QTest::newRow("range from 0")
            << QByteArray("GET") << QByteArray("Range: bytes=0-999\r\n") << true << 1000ll;
        // 2097152 - 2000000 leaves 97152 bytes to send.
        QTest::newRow("resume") << QByteArray("GET") << QByteArray("Range: bytes=2000000-\r\n")
                                << false << size - 2000000;
        QTest::newRow("head") << QByteArray("HEAD") << QByteArray() << false << 0ll;
        QTest::newRow("past the end")
            << QByteArray("GET") << QByteArray("Range: bytes=9999999-\r\n") << false << 0ll;
    }
    void downloadsCountOnceAndResumesAreRequests() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, headers);
        QFETCH(bool, counted);
        QFETCH(qint64, mostSent);
        Server server;
        server.add(QStringLiteral("big.zip"), bytesOfSize(2 * 1024 * 1024));
        qint64 mostReported = 0;
        // Keeps the largest running total that the pool reports for any connection.
        connect(&server.pool(), &ConnectionPool::bytesSentChanged, this,
                [&](int, qint64 total) { mostReported = std::max(mostReported, total); });
        const HttpReplyParts reply = parseReply(get(server.port, "big.zip", headers, method));
        QVERIFY(reply.status != 0);
        QCOMPARE(server.engine->counters().downloadCount(), qint64(counted ? 1 : 0));
        QCOMPARE(server.downloadLog().count("Downloaded big.zip"), counted ? 1 : 0);
        QVERIFY(server.serverLog().contains(QByteArray(method + " /big.zip HTTP/1.1")));
        // The progress of an answer counts its own bytes: the head and the range sent.
        QVERIFY2(mostReported <= mostSent + reply.head.size() + 2,
                 QByteArray::number(mostReported).constData());
    }

    // With "-C -", curl looks at the half-written file and asks only for the rest. For 52428817
    // bytes that is "Range: bytes=26214408-".
    void curlResumesAHalfDownloadedFile() {
        Server server;
        const QByteArray bytes = bytesOfSize(50 * 1024 * 1024 + 17);
        server.add(QStringLiteral("movie.mp4"), bytes);
        TempFolder out;
        const QString target = out.write(QStringLiteral("movie.mp4"), bytes.left(bytes.size() / 2));
        const ToolRun curl =
            runTool(QStringLiteral("curl"),
                    {QStringLiteral("-sS"), QStringLiteral("-C"), QStringLiteral("-"),
                     QStringLiteral("-o"), target, server.url(QStringLiteral("movie.mp4"))});
        QVERIFY2(curl.finished && curl.exitCode == 0, curl.err.constData());
        // The half already on disk and the half received join into the exact source bytes.
        QVERIFY(readFileBytes(target) == bytes);
        // Resuming is no new download.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(0));
        QVERIFY(server.serverLog().contains(
            QByteArray("Range: bytes=" + QByteArray::number(bytes.size() / 2) + "-")));
    }
};

TAVLO_TEST_MAIN_CORE(TestAnswers)
#include "test_answers.moc"
