/*
 * Tests the serving engine over real loopback connections, through RawClient, curl, python3,
 * ApacheBench or a bare socket. Each test builds a Server fixture, sends requests and compares the
 * reply bytes exactly against pageAnswer, with the Date removed by withoutDate. Around the replies
 * it checks the hit and download counters, the coloured pieces recorded for the activity pane, the
 * server and download log files, the slots and byte totals of the connection pool, and the ban
 * list read from banlist.dat. Time stamps cannot be known in advance, so log and pane text is
 * matched with anchored regular expressions built from timePattern and esc.
 */
#include "ActivityReport.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace serving;

namespace {
// Three slash-separated numbers, the last with four digits, optionally followed by a 12-hour time
// with AM or PM. It stands in the patterns wherever the pane or a log stamps the time.
const QString timePattern =
    QStringLiteral("\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d\\d:\\d\\d [AP]M)?");

// \A and \z anchor the pattern, so the whole text must match and not just a part of it.
bool matches(const QByteArray& text, const QString& pattern) {
    return QRegularExpression(QStringLiteral("\\A") + pattern + QStringLiteral("\\z"))
        .match(QString::fromUtf8(text))
        .hasMatch();
}
// The raw bytes are read as Latin-1 and escaped, so characters such as '/', '*' and '.' in a
// request match literally.
QString esc(const QByteArray& text) {
    return QRegularExpression::escape(QString::fromLatin1(text));
}
} // namespace

// Browser requests over real loopback connections: exact response bytes, downloads, the pool,
// the ban list and what every event leaves in the pane and the logs.
class TestServing : public QObject {
    Q_OBJECT

private slots:
    void rootPageHasTheExactBytesAndLeavesItsEntries() {
        Server server;
        const QByteArray request =
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n";
        RawClient client(server.port, request);
        // With Connection: close the server ends the connection itself after the answer, and does
        // not reset it.
        QCOMPARE(withoutDate(client.waitForReply()), pageAnswer(200, page("Home")));
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
        QCOMPARE(server.engine->counters().hitCount(), qint64(1));

        // Pane: the connection line, then the request in blue.
        const QList<RecordingActivity::Piece>& p = server.activity.pieces;
        // Only the first four pieces and the last one are pinned. What lies between may vary.
        QVERIFY(p.size() >= 4);
        // The connection line opens with CRLF, the time stamp and a blank, in black. The peer
        // address follows in red.
        QVERIFY(matches(p[0].text.toLatin1(),
                        QStringLiteral("\r\n") + timePattern + QStringLiteral(" ")));
        QCOMPARE(p[0].colour, ActivityColour::Black);
        QCOMPARE(p[1].text, QStringLiteral("127.0.0.1"));
        QCOMPARE(p[1].colour, ActivityColour::Red);
        QCOMPARE(p[2].text, QStringLiteral(" Connected:"));
        QCOMPARE(p[2].colour, ActivityColour::Black);
        // The request is shown exactly as received, behind a CRLF.
        QCOMPARE(p[3].text, QStringLiteral("\r\n") + QString::fromLatin1(request));
        QCOMPARE(p[3].colour, ActivityColour::Blue);
        QCOMPARE(p.last().colour, ActivityColour::Black);

        // Server log: an empty line, the connection line, an empty line, the request.
        QVERIFY(
            matches(server.serverLog(), QStringLiteral("\r\n") + timePattern +
                                            QStringLiteral(" 127\\.0\\.0\\.1 Connected:\r\n\r\n") +
                                            esc(request) + QStringLiteral("\r\n")));
        // A page is not a download, so the download log stays empty.
        QCOMPARE(server.downloadLog(), QByteArray());
    }

    void pagesThroughCurlAndPython() {
        Server server;
        server.add(QStringLiteral("About Us.htm"), page("About"));
        // The root URL is answered with the share's index page, here "Home".
        const ToolRun curl =
            runTool(QStringLiteral("curl"), {QStringLiteral("-sS"), server.url({})});
        QVERIFY2(curl.finished && curl.exitCode == 0, curl.err.constData());
        QCOMPARE(curl.out, page("Home"));

        // Escapes are decoded and a query part is dropped, as a browser sends them.
        const ToolRun about =
            runTool(QStringLiteral("curl"),
                    {QStringLiteral("-sS"), server.url(QStringLiteral("About%20Us.htm?lang=en"))});
        QCOMPARE(about.out, page("About"));

        // The script prints the status, Content-Length, Content-Type and the number of headers,
        // then a '|' and the raw body. The lower-case path still finds "About Us.htm", so page
        // names are matched without regard to letter case.
        const QString script =
            QStringLiteral("import http.client,sys\n"
                           "c=http.client.HTTPConnection('127.0.0.1',%1,timeout=10)\n"
                           "c.request('GET','/about%20us.htm')\n"
                           "r=c.getresponse()\n"
                           "sys.stdout.write('%d %s %s %s|' % (r.status, "
                           "r.getheader('Content-Length'), r.getheader('Content-Type'), "
                           "len(r.getheaders())))\n"
                           "sys.stdout.flush(); sys.stdout.buffer.write(r.read())\n")
                .arg(server.port);
        const ToolRun py = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script});
        QVERIFY2(py.finished && py.exitCode == 0, py.err.constData());
        // Exactly four headers in all, and the length equals the page's size.
        QCOMPARE(py.out, "200 " + QByteArray::number(page("About").size()) + " text/html 4|" +
                             page("About"));
    }

    void unknownPageGetsNotFoundOrNothing() {
        {
            // The default fixture answers a missing page with the share's not-found page.
            Server server;
            QCOMPARE(withoutDate(rawExchange(server.port, "GET /missing.htm HTTP/1.1\r\n\r\n")),
                     pageAnswer(404, page("Not found")));
        }
        {
            // This fixture has nothing to answer a missing page with, as the check below shows.
            Server server(true, false);
            RawClient client(server.port, "GET /missing.htm HTTP/1.1\r\n\r\n", 5000);
            // An empty reply could also mean a timeout, which is why the close is checked as well.
            QCOMPARE(client.waitForReply(), QByteArray());
            QVERIFY(client.closedByServer()); // nothing to answer with: closed, not left open
        }
    }

    // The share folder deleted while the server runs: every request gets the program's own
    // not-found page, and the pane says why once, not once per request.
    void shareFolderGoneAnswersWithTheProgramsNotFoundPage() {
        Server server;
        server.add(QStringLiteral("a.zip"), "zip");
        // With the share gone, the answer is the program folder's notfound.htm, not the share's
        // page.
        const QByteArray notFound =
            pageAnswer(404, readFileBytes(server.program.file(QStringLiteral("notfound.htm"))));
        const QString said =
            QStringLiteral("\r\nThe share folder ") + server.share.path() + u" can not be found.";
        const QList<QByteArray> requests{"GET / HTTP/1.1\r\n\r\n", "GET /a.zip HTTP/1.1\r\n\r\n",
                                         "GET /x.htm HTTP/1.1\r\n\r\n"};
        // The folder is removed while the server is running.
        QVERIFY(QDir(server.share.path()).removeRecursively());
        for (const QByteArray& request : requests)
            QCOMPARE(withoutDate(rawExchange(server.port, request)), notFound);
        // Three requests, but only one message: the message is given once per disappearance.
        QCOMPARE(server.activity.allText().count(said), 1);
        // a.zip was asked for but could not be sent, so nothing is counted.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(0));

        // Back, it is served again; gone again, it is said again.
        QVERIFY(QDir().mkpath(server.share.path()));
        // The share needs index.htm and files_blank.htm again before it is served. files_blank.htm
        // is copied from the program folder.
        server.share.write(QStringLiteral("index.htm"), page("Back"));
        server.share.write(QStringLiteral("files_blank.htm"),
                           readFileBytes(server.program.file(QStringLiteral("files_blank.htm"))));
        server.reload();
        QCOMPARE(withoutDate(rawExchange(server.port, requests[0])), pageAnswer(200, page("Back")));
        QVERIFY(QDir(server.share.path()).removeRecursively());
        QCOMPARE(withoutDate(rawExchange(server.port, requests[0])), notFound);
        // After being served again, a second disappearance is reported again.
        QCOMPARE(server.activity.allText().count(said), 2);
    }

    void downloadsAreCountedAndLogged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("logged");
        QTest::newRow("mp3") << QStringLiteral("song.mp3") << 10000 << true;
        // 4096 is exactly two 2048-byte pieces, and 4097 leaves one byte over.
        QTest::newRow("two whole pieces") << QStringLiteral("a.zip") << 4096 << true;
        QTest::newRow("one byte over") << QStringLiteral("b.zip") << 4097 << true;
        QTest::newRow("empty file") << QStringLiteral("empty.exe") << 0 << true;
        // Upper-case GIF and JPG downloads are counted but kept out of the download log.
        QTest::newRow("GIF not logged") << QStringLiteral("logo.GIF") << 3000 << false;
        QTest::newRow("JPG not logged") << QStringLiteral("photo.JPG") << 3000 << false;
        // Lower-case "gif" is logged, so the exclusion compares letter case exactly.
        QTest::newRow("gif compared case-sensitively")
            << QStringLiteral("logo.gif") << 3000 << true;
        // The blank and the non-ASCII letter are percent-encoded in the request and must be
        // decoded before the file lookup.
        QTest::newRow("blank and non-ASCII name") << QStringLiteral("mï song.mp3") << 5000 << true;
    }
    void downloadsAreCountedAndLogged() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, logged);
        Server server;
        const QByteArray bytes = bytesOfSize(size);
        server.add(name, bytes);
        // An empty file is fetched raw, so that Content-Length 0, the empty body and the close can
        // all be checked.
        if (size == 0) {
            RawClient client(server.port,
                             "GET /" + QUrl::toPercentEncoding(name) + " HTTP/1.1\r\n\r\n");
            const HttpReplyParts reply = parseReply(client.waitForReply());
            QCOMPARE(reply.status, 200);
            QCOMPARE(headerValue(reply, "Content-Length"), QByteArray("0"));
            QCOMPARE(reply.body, QByteArray());
            QVERIFY(client.closedByServer());
        } else {
            TempFolder out;
            const ToolRun curl = runTool(
                QStringLiteral("curl"),
                {QStringLiteral("-sS"), QStringLiteral("-o"), out.file(QStringLiteral("got")),
                 server.url(QString::fromLatin1(QUrl::toPercentEncoding(name)))});
            QVERIFY2(curl.finished && curl.exitCode == 0, curl.err.constData());
            QCOMPARE(readFileBytes(out.file(QStringLiteral("got"))), bytes);
        }
        // Each row counts one download, whether or not it is logged.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(1));
        if (logged)
            QVERIFY(matches(server.downloadLog(),
                            timePattern + QStringLiteral(" 127\\.0\\.0\\.1 Downloaded ") +
                                QRegularExpression::escape(name) + QStringLiteral("\r\n")));
        else
            QCOMPARE(server.downloadLog(), QByteArray());
    }

    void largeDownloadIsStreamedWithABoundedQueue() {
        Server server;
        // 24 MiB plus 5 bytes, so the last piece is not full.
        const QByteArray bytes = bytesOfSize(24 * 1024 * 1024 + 5);
        server.add(QStringLiteral("big.zip"), bytes);
        qint64 mostQueued = 0;
        QList<qint64> totals;
        // Slots 1 and 2 are both watched, because the test does not fix which slot takes the
        // connection. The largest queue seen on either is kept.
        for (int i = 1; i <= 2; ++i) {
            EventSocket* slot = server.pool().slot(i);
            connect(slot, &EventSocket::sendProgress, this,
                    [&, slot] { mostQueued = std::max(mostQueued, slot->bytesQueued()); });
        }
        // Collects each running byte total that slot 1 reports.
        connect(&server.pool(), &ConnectionPool::bytesSentChanged, this,
                [&](int index, qint64 total) {
                    if (index == 1)
                        totals.append(total);
                });
        // A slow reader: the server must wait for it rather than queue the whole file.
        RawClient client(server.port,
                         {RawClient::send("GET /big.zip HTTP/1.1\r\n\r\n"), RawClient::pause(300)},
                         60000);
        const HttpReplyParts reply = parseReply(client.waitForReply());
        QVERIFY(reply.body == bytes);
        QVERIFY(client.closedByServer());
        // The file goes to the system directly: nothing of it is held in the socket's queue,
        // at most the answer's head.
        QVERIFY(mostQueued <= reply.head.size() + 2);
        QVERIFY(totals.size() > 2);
        // One reported total may be half the file rounded down to a 2048 multiple: 25165829 / 2 =
        // 12582914, and 12582914 / 2048 * 2048 = 12582912. Otherwise the middle report must be
        // above zero.
        QVERIFY(totals.contains(bytes.size() / 2 / 2048 * 2048) || totals[totals.size() / 2] > 0);
        QCOMPARE(totals.last(), qint64(0)); // back to 0 once handed over completely
        // The pool's own counter for slot 1 is back to zero too.
        QCOMPARE(server.pool().connectionBytesSent(1), qint64(0));
    }

    void pageOfADownloadLikeNameIsOnePage() {
        Server server;
        // The name ends in .htm, so it is served as a page even though it holds ".zip".
        server.add(QStringLiteral("a.zip.htm"), page("Both"));
        QCOMPARE(withoutDate(rawExchange(server.port, "GET /a.zip.htm HTTP/1.1\r\n\r\n")),
                 pageAnswer(200, page("Both")));
        QCOMPARE(server.engine->counters().downloadCount(), qint64(0));
    }

    void unansweredAndRefusedRequests_data() {
        QTest::addColumn<QString>("folderEntry");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("allow");
        // Neither page nor offered file: notfound.htm.
        QTest::newRow("download not offered")
            << QString() << QByteArray("GET /nothere.zip HTTP/1.1\r\n\r\n") << 404 << QByteArray();
        QTest::newRow("favicon") << QString() << QByteArray("GET /favicon.ico HTTP/1.1\r\n\r\n")
                                 << 404 << QByteArray();
        // A file inside a sub-folder is not reachable by a path with a slash.
        QTest::newRow("folder part")
            << QStringLiteral("sub/inner.zip") << QByteArray("GET /sub/inner.zip HTTP/1.1\r\n\r\n")
            << 404 << QByteArray();
        // The encoded "../" must not reach secret.zip, which the test writes in a folder outside
        // the share.
        QTest::newRow("escaped parent")
            << QString() << QByteArray("GET /..%2Fsecret.zip HTTP/1.1\r\n\r\n") << 404
            << QByteArray();
        // A folder whose name looks like a download is not offered as one.
        QTest::newRow("offered sub-folder")
            << QStringLiteral("music.zip/track.mp3")
            << QByteArray("GET /music.zip HTTP/1.1\r\n\r\n") << 404 << QByteArray();
        // Heads that are no request: 400.
        QTest::newRow("a header line alone")
            << QString() << QByteArray("User-Agent: x/1\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("target without a slash")
            << QString() << QByteArray("GET a.zip HTTP/1.1\r\nAccept: */*\r\n\r\n") << 400
            << QByteArray();
        // A blank before the colon makes the whole head invalid.
        QTest::newRow("blank before a colon")
            << QStringLiteral("a.zip")
            << QByteArray("GET /a.zip HTTP/1.1\r\nRange : bytes=0-1\r\n\r\n") << 400
            << QByteArray();
        // Methods the server does not take at the path, or does not know; DELETE is refused.
        QTest::newRow("DELETE a file")
            << QStringLiteral("a.zip") << QByteArray("DELETE /a.zip HTTP/1.1\r\n\r\n") << 403
            << QByteArray();
        // 405 lists every method the server knows, while OPTIONS on a file lists only the
        // read-only four.
        QTest::newRow("POST a page")
            << QString() << QByteArray("POST /index.htm HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
            << 405 << QByteArray("GET, HEAD, OPTIONS, PROPFIND, PROPPATCH, PUT, LOCK, UNLOCK");
        QTest::newRow("unknown method")
            << QStringLiteral("a.zip") << QByteArray("BREW /a.zip HTTP/1.1\r\n\r\n") << 501
            << QByteArray();
        QTest::newRow("OPTIONS a file")
            << QStringLiteral("a.zip") << QByteArray("OPTIONS /a.zip HTTP/1.1\r\n\r\n") << 200
            << QByteArray("GET, HEAD, OPTIONS, PROPFIND"); // read-only while uploading is off
    }
    void unansweredAndRefusedRequests() {
        QFETCH(QString, folderEntry);
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, allow);
        Server server;
        TempFolder outside;
        outside.write(QStringLiteral("secret.zip"), "secret");
        if (!folderEntry.isEmpty())
            server.add(folderEntry, "inner bytes");
        RawClient client(server.port, request, 5000);
        const QByteArray bytes = client.waitForReply();
        // Every 404 row must get the share's not-found page exactly.
        if (status == 404) {
            QCOMPARE(withoutDate(bytes), pageAnswer(404, page("Not found")));
        } else {
            const HttpReplyParts reply = parseReply(bytes);
            QCOMPARE(reply.status, status);
            // Where the row's allow is empty, headerValue must come back empty.
            QCOMPARE(headerValue(reply, "Allow"), allow);
            QCOMPARE(headerValue(reply, "Connection"), QByteArray("close"));
            // A refusal must never carry the file's bytes.
            QVERIFY(!reply.body.contains("inner bytes"));
        }
        QVERIFY(client.closedByServer()); // never left open
        QVERIFY(!client.resetByServer());
        // Nothing in these rows counts as a download or reaches the download log.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(0));
        QCOMPARE(server.downloadLog(), QByteArray());
        // The request was shown and logged before it was answered.
        QVERIFY(server.serverLog().contains(request));
    }

    // A HEAD gets the head of the GET answer, without its body, and counts nothing.
    void headIsTheGetAnswersHead() {
        Server server;
        server.add(QStringLiteral("song.mp3"), bytesOfSize(5000));
        // One page, one download and one missing file, each requested first by GET and then by
        // HEAD.
        for (const QByteArray target : {"/", "/song.mp3", "/nothere.zip"}) {
            RawClient get(server.port, "GET " + target + " HTTP/1.1\r\n\r\n", 5000);
            const QByteArray whole = get.waitForReply();
            RawClient head(server.port, "HEAD " + target + " HTTP/1.1\r\n\r\n", 5000);
            const QByteArray headOnly = head.waitForReply();
            // The GET answer is cut after its blank line, at the "\r\n\r\n" plus 4 bytes.
            QCOMPARE(withoutDate(headOnly), withoutDate(whole.left(whole.indexOf("\r\n\r\n") + 4)));
            QVERIFY(head.closedByServer());
        }
        // Only the GET of song.mp3 counts as a download and only the GET of "/" as a hit. The
        // HEADs and the 404 count nothing.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(1));
        QCOMPARE(server.engine->counters().hitCount(), qint64(1));
    }

    // A head is read whole, however it arrives, and answered once.
    void requestInPiecesIsAnsweredOnceWhole() {
        Server server;
        const QByteArray bytes = bytesOfSize(3 * 1024 * 1024);
        server.add(QStringLiteral("clip.mpg"), bytes);
        {
            // The head arrives in two sends 150 ms apart, and only the second one holds the blank
            // line.
            RawClient client(
                server.port,
                {RawClient::send("GET /index.htm HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"),
                 RawClient::pause(150),
                 RawClient::send("User-Agent: Mozilla/5.0\r\nAccept: */*\r\n\r\n")});
            QCOMPARE(withoutDate(client.waitForReply()), pageAnswer(200, page("Home")));
            QVERIFY(client.closedByServer());
            QVERIFY(!client.resetByServer());
        }
        {
            // The head comes in three pieces, the last one being only the blank line.
            RawClient client(server.port,
                             {RawClient::send("GET /clip.mpg HTTP/1.1\r\n"), RawClient::pause(50),
                              RawClient::send("Accept: */*\r\n"), RawClient::pause(50),
                              RawClient::send("\r\n")},
                             30000);
            QVERIFY(parseReply(client.waitForReply()).body == bytes);
            QVERIFY(!client.resetByServer());
        }
        QCOMPARE(server.engine->counters().downloadCount(), qint64(1));
        // Lines that end in a bare line feed are read as well, at once.
        QElapsedTimer clock;
        clock.start();
        // Lines end in a bare LF here.
        RawClient client(server.port, {RawClient::send("GET /nothere.zip HTTP/1.1\n"),
                                       RawClient::pause(150), RawClient::send("\n")});
        QCOMPARE(withoutDate(client.waitForReply()), pageAnswer(404, page("Not found")));
        // A reply within 5 s shows that the head was recognised, not answered after a timeout.
        QVERIFY(clock.elapsed() < 5000);
        // The log holds each head once, whole.
        QCOMPARE(server.serverLog().count("GET /clip.mpg HTTP/1.1\r\nAccept: */*\r\n\r\n"), 1);
    }

    // What a client sends after its request's head, once the answer has started, is logged as
    // it came, each piece bounded as any chunk, and the download is not disturbed.
    void laterPiecesOfARequestAreLogged() {
        Server server;
        const QByteArray bytes = bytesOfSize(24 * 1024 * 1024);
        server.add(QStringLiteral("big.zip"), bytes);
        // The filler line is 20012 bytes long, so its piece exceeds the shown-chunk limit.
        const QByteArray filler = "X-Filler: " + QByteArray(20000, 'f') + "\r\n";
        // A reader that takes nothing until the whole request is sent: the download is still
        // going when the later pieces come.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(server.port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        for (const QByteArray& piece :
             {QByteArray("GET /big.zip HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
              QByteArray("X-Late: 1\r\n"), filler, QByteArray("\r\n")}) {
            QCOMPARE(::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL),
                     ssize_t(piece.size()));
            // The 200 ms wait makes each piece arrive on its own.
            QTest::qWait(200);
        }
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        // The socket is read without blocking until the server closes it (n == 0) or 60 s pass.
        // qWait keeps events flowing between tries.
        while (clock.elapsed() < 60000) {
            char buffer[65536];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0)
                break;
            if (n > 0)
                received.append(buffer, n);
            else
                QTest::qWait(1);
        }
        ::close(fd);
        QVERIFY(received.startsWith("HTTP/1.1 200 OK\r\n"));
        QCOMPARE(received.mid(received.indexOf("\r\n\r\n") + 4), bytes);
        QCOMPARE(server.engine->counters().downloadCount(), qint64(1));
        const QByteArray log = server.serverLog();
        QVERIFY(
            log.contains("\r\n\r\nGET /big.zip HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        QVERIFY(log.contains("\r\n\r\nX-Late: 1\r\n\r\n"));
        // The filler is cut to ShownChunkLimit bytes and followed by the number of bytes left out:
        // 20012 minus the limit.
        const QByteArray capped =
            filler.left(ActivityReport::ShownChunkLimit) + " [" +
            QByteArray::number(filler.size() - ActivityReport::ShownChunkLimit) +
            " more bytes not shown]";
        QVERIFY(log.contains(QByteArray("\r\n\r\n" + capped + "\r\n")));
        // The final "\r\n" piece is logged as its own entry, which leaves four CRLFs at the end.
        QVERIFY(log.endsWith("\r\n\r\n\r\n\r\n")); // the final blank line too
        const QString pane = server.activity.allText();
        QVERIFY(pane.contains(QStringLiteral("\r\nX-Late: 1\r\n")));
        QVERIFY(pane.contains(QString::fromLatin1(capped)));
    }

    void requestWithTheWordFileIsServed() {
        Server server;
        // Names containing FILE, in either part, are served like any other name.
        server.add(QStringLiteral("PROFILE.htm"), page("Profile"));
        server.add(QStringLiteral("FILE.JPG"), "jpeg");
        QCOMPARE(withoutDate(rawExchange(server.port, "GET /PROFILE.htm HTTP/1.1\r\n\r\n")),
                 pageAnswer(200, page("Profile")));
        QCOMPARE(parseReply(rawExchange(server.port, "GET /FILE.JPG HTTP/1.1\r\n\r\n")).body,
                 QByteArray("jpeg"));
    }

    void burstOfConcurrentClients() {
        // Without ApacheBench the test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("ab")).isEmpty())
            QSKIP("ApacheBench (apache2-utils) is not installed");
        Server server;
        // 400 requests, 40 at a time, with a 20 s timeout each.
        const ToolRun ab =
            runTool(QStringLiteral("ab"),
                    {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("400"),
                     QStringLiteral("-c"), QStringLiteral("40"), QStringLiteral("-s"),
                     QStringLiteral("20"), server.url(QStringLiteral("index.htm"))},
                    120000);
        QVERIFY2(ab.finished && ab.exitCode == 0, ab.err.constData());
        QVERIFY2(ab.out.contains("Complete requests:      400"), ab.out.constData());
        QVERIFY2(ab.out.contains("Failed requests:        0"), ab.out.constData());
        QVERIFY(ab.out.contains(QByteArray(QByteArray("Document Length:        ") +
                                           QByteArray::number(page("Home").size()))));
        // Every slot must be free again once the burst has ended.
        QTRY_COMPARE(server.connectedSlots(), 0);
    }

    void fiftyFirstConnectionGetsFullPage() {
        Server server;
        QList<std::shared_ptr<RawClient>> held;
        // Fifty held connections fill the pool.
        for (int i = 0; i < 50; ++i)
            held.append(std::make_shared<RawClient>(
                server.port, QList<RawClient::Step>{RawClient::hold()}, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(server.connectedSlots(), 50, 10000);
        // Each overflow connection ends once its page has gone, even while its client holds on;
        // the next overflow finds the socket free.
        for (int i = 0; i < 2; ++i) {
            // The client would hold on after the Busy page. The server must end the connection
            // itself.
            RawClient overflow(server.port, {RawClient::expect(page("Busy")), RawClient::hold()},
                               10000);
            QTRY_VERIFY(overflow.finished());
            QCOMPARE(withoutDate(overflow.received()), pageAnswer(503, page("Busy")));
            QVERIFY(overflow.closedByServer());
        }
        // Overflow answers are neither shown in the pane nor logged as connections.
        QVERIFY(!server.activity.allText().contains(QStringLiteral("Busy")));
        const int lines = server.serverLog().count("Connected:");
        QCOMPARE(lines, 50); // none for the overflow connections

        server.parts.reset(); // the held clients see the end at once
    }

    void slotOfAPeerThatHungUpIsFreedForTheNextRequest() {
        Server server;
        QList<std::shared_ptr<RawClient>> held;
        for (int i = 0; i < 4; ++i) {
            // The second client, which takes slot 2, gives up after 1.5 s. The others hold for 20
            // s.
            held.append(std::make_shared<RawClient>(
                server.port, QList<RawClient::Step>{RawClient::hold()}, i == 1 ? 1500 : 20000));
            QTRY_COMPARE(server.connectedSlots(), i + 1);
        }
        // The peer of slot 2 hangs up without a request: nobody is left to answer.
        QTRY_COMPARE(server.pool().slot(2)->state(), EventSocket::State::Closed);
        RawClient next(server.port, {RawClient::hold()}, 20000);
        // The new connection reuses the freed slot 2 rather than taking slot 5.
        QTRY_COMPARE(server.pool().slot(2)->state(), EventSocket::State::Connected);
        QCOMPARE(server.pool().slot(5)->state(), EventSocket::State::Closed);
        server.parts.reset();
    }

    void overflowWithoutFullPageGetsNothing() {
        // This fixture has no full page to send to an overflow connection.
        Server server(false);
        QList<std::shared_ptr<RawClient>> held;
        for (int i = 0; i < 50; ++i)
            held.append(std::make_shared<RawClient>(
                server.port, QList<RawClient::Step>{RawClient::hold()}, 20000));
        QTRY_COMPARE_WITH_TIMEOUT(server.connectedSlots(), 50, 10000);
        RawClient extra(server.port, QByteArray(), 2000);
        QCOMPARE(extra.waitForReply(), QByteArray());
        // An empty reply that came before the 2 s timeout means the connection was refused.
        QVERIFY(!extra.timedOut()); // refused
        server.parts.reset();
    }

    void banListIsExactAndCreatedWhenMissing() {
        Server server;
        // A missing ban list is created as an empty file.
        QVERIFY(QFile::exists(server.program.file(QStringLiteral("banlist.dat"))));
        QCOMPARE(readFileBytes(server.program.file(QStringLiteral("banlist.dat"))), QByteArray());

        server.program.path();
        TempFolder scratch;
        QFile ban(server.program.file(QStringLiteral("banlist.dat")));
        QVERIFY(ban.open(QIODevice::WriteOnly));
        ban.write("10.0.0.1\r\n127.0.0.1 \r\n\r\n127.0.0.10");
        ban.close();
        server.pool().loadBanList();
        QCOMPARE(server.pool().banList(),
                 QStringList({QStringLiteral("10.0.0.1"), QStringLiteral("127.0.0.1 "), QString(),
                              QStringLiteral("127.0.0.10")}));
        QCOMPARE(withoutDate(rawExchange(server.port, "GET / HTTP/1.1\r\n\r\n")),
                 pageAnswer(200, page("Home")));

        QVERIFY(ban.open(QIODevice::Append));
        ban.write("\r\n127.0.0.1\r\n");
        ban.close();
        server.pool().loadBanList();
        // The pane and the server log are emptied, so only the banned connection is seen below.
        server.activity.pieces.clear();
        QFile::resize(server.program.file(QStringLiteral("serverlog.dat")), 0);
        // The client waits 300 ms before sending, and by then the server has already dropped it.
        // Either a close or a reset is accepted.
        RawClient client(server.port,
                         {RawClient::pause(300), RawClient::send("GET / HTTP/1.1\r\n\r\n")}, 3000);
        QCOMPARE(client.waitForReply(), QByteArray());
        QVERIFY(client.closedByServer() || client.resetByServer());
        const QList<RecordingActivity::Piece>& p = server.activity.pieces;
        QVERIFY(p.size() >= 4);
        QCOMPARE(p[1].colour, ActivityColour::Red);
        QCOMPARE(p[3].text, QStringLiteral("\r\nIP IS IN THE BAN LIST... DISCONNECTED."));
        QCOMPARE(p[3].colour, ActivityColour::Olive);
        QCOMPARE(p.last().colour, ActivityColour::Black);
        // The log holds the connection line and the ban message, but no request.
        QVERIFY(matches(server.serverLog(),
                        QStringLiteral("\r\n") + timePattern +
                            QStringLiteral(" 127\\.0\\.0\\.1 Connected:\r\n\r\nIP IS IN THE BAN "
                                           "LIST\\.\\.\\. DISCONNECTED\\.\r\n")));
    }
};

TAVLO_TEST_MAIN_CORE(TestServing)
#include "test_serving.moc"
