#include "ContentTypes.h"
#include "DateTimeText.h"
#include "RequestParsing.h"
#include "ServerAnswers.h"
#include "ServingFixture.h"
#include "TestEnvironment.h"
#include "UploadReceiver.h"

#include <QCoreApplication>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

// The pure parts of serving: reading a request, the heads of page and file answers, content
// types, upload names and the date-and-time text.
class TestRequestParsing : public QObject {
    Q_OBJECT

    static std::optional<QString> fails() { return std::nullopt; }
    static std::optional<QString> name(const char* text) { return QString::fromUtf8(text); }

private slots:
    void requestedPageAndFile_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<std::optional<QString>>("page");
        QTest::addColumn<std::optional<QString>>("file");

        QTest::newRow("root with headers")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nUser-Agent: curl/8.0\r\n\r\n")
            << name("index.htm") << name("");
        QTest::newRow("page") << QByteArray("GET /about.htm HTTP/1.1\r\n\r\n") << name("about.htm")
                              << name("about.htm");
        QTest::newRow("html counts as a page")
            << QByteArray("GET /a.html HTTP/1.0\r\n\r\n") << name("a.html") << name("a.html");
        QTest::newRow("upper-case extension is no page")
            << QByteArray("GET /INDEX.HTM HTTP/1.0\r\n\r\n") << name("") << name("INDEX.HTM");
        QTest::newRow("download keeps its case")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\n\r\n") << name("") << name("song.mp3");
        QTest::newRow("any extension names a file")
            << QByteArray("GET /Report.pdf HTTP/1.1\r\n\r\n") << name("") << name("Report.pdf");
        QTest::newRow("no extension names a file")
            << QByteArray("HEAD /README HTTP/1.1\r\n\r\n") << name("") << name("README");
        QTest::newRow("page and download at once") << QByteArray("GET /a.zip.htm HTTP/1.1\r\n\r\n")
                                                   << name("a.zip.htm") << name("a.zip.htm");
        QTest::newRow("blanks around the name are dropped")
            << QByteArray("GET /  x.htm  HTTP/1.1\r\n\r\n") << name("x.htm") << name("x.htm");
        QTest::newRow("no slash and no marker is the root")
            << QByteArray("\r\n") << name("index.htm") << name("");
        QTest::newRow("marker without a slash before it fails")
            << QByteArray("x.htm HTTP/1.1") << fails() << fails();
        QTest::newRow("slash without marker fails")
            << QByteArray("User-Agent: Mozilla/5.0\r\n\r\n") << fails() << fails();
        QTest::newRow("slash after the marker fails")
            << QByteArray("GET x.zip HTTP/1.1\r\nAccept: */*\r\n") << fails() << fails();
        QTest::newRow("cut-off request line fails") << QByteArray("GET /ind") << fails() << fails();
        // Names are percent-decoded (UTF-8) and lose their query part.
        QTest::newRow("escaped blank") << QByteArray("GET /my%20page.htm HTTP/1.1\r\n")
                                       << name("my page.htm") << name("my page.htm");
        QTest::newRow("escaped UTF-8 name")
            << QByteArray("GET /m%C3%BCsik.mp3 HTTP/1.1\r\n") << name("") << name("müsik.mp3");
        QTest::newRow("query dropped") << QByteArray("GET /files.htm?sort=1 HTTP/1.1\r\n")
                                       << name("files.htm") << name("files.htm");
        QTest::newRow("root with a query")
            << QByteArray("GET /?x=1 HTTP/1.1\r\n") << name("index.htm") << name("");
        QTest::newRow("extension only in the query")
            << QByteArray("GET /x.htm?get=a.zip HTTP/1.1\r\n") << name("x.htm") << name("x.htm");
        QTest::newRow("folder part never matches")
            << QByteArray("GET /sub/a.zip HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("escaped folder part never matches")
            << QByteArray("GET /..%2Fsecret.htm HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("backslash never matches")
            << QByteArray("GET /..%5Ca.zip HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("control character never matches")
            << QByteArray("GET /a%00.htm HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("broken UTF-8 never matches")
            << QByteArray("GET /a%FF.zip HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("next-line control never matches")
            << QByteArray("GET /a%C2%85.htm HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("right-to-left override never matches")
            << QByteArray("GET /evil%E2%80%AEpiz.exe HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("markup characters never match")
            << QByteArray("GET /a%3Cb%3E.zip HTTP/1.1\r\n") << name("") << name("");
        QTest::newRow("escaped hash and percent are names")
            << QByteArray("GET /%231%25.zip HTTP/1.1\r\n") << name("") << name("#1%.zip");
    }
    void requestedPageAndFile() {
        QFETCH(QByteArray, request);
        QFETCH(std::optional<QString>, page);
        QFETCH(std::optional<QString>, file);
        QCOMPARE(GetRequestedPage(request), page);
        QCOMPARE(GetRequestedFile(request), file);
    }

    void methodAndHeaders() {
        const QByteArray request = "HEAD /a.zip HTTP/1.0\r\nHost: x\r\nrange:  bytes=0-9 \r\n"
                                   "If-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\nRange: late";
        QVERIFY(IsHeadRequest(request));
        QVERIFY(!IsHeadRequest("GET /a.zip HTTP/1.1\r\n\r\n"));
        QVERIFY(!IsHeadRequest("HEADER /a.zip HTTP/1.1\r\n\r\n"));
        QCOMPARE(RequestHeader(request, "Range"), QByteArray("bytes=0-9"));
        QCOMPARE(RequestHeader(request, "if-range"), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
        QCOMPARE(RequestHeader(request, "Host"), QByteArray("x"));
        QCOMPARE(RequestHeader(request, "Accept"), QByteArray());
        // Neither the request line nor a name that only begins alike is a header.
        QCOMPARE(RequestHeader("Range: x /a HTTP/1.1\r\n\r\n", "Range"), QByteArray());
        QCOMPARE(RequestHeader("GET / HTTP/1.1\nRanges: x\nRange: y", "Range"), QByteArray("y"));
    }

    // The hit counter's decision: only a GET of the root itself is a visit to the home page.
    void homePageVisits_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("visit");
        QTest::newRow("GET /") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true;
        QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
        QTest::newRow("request line in lower case") << QByteArray("get / http/1.1\r\n") << true;
        QTest::newRow("HEAD /") << QByteArray("HEAD / HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("POST /") << QByteArray("POST / HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("/index.htm") << QByteArray("GET /index.htm HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("root with a query") << QByteArray("GET /?a HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("a header that looks like one")
            << QByteArray("GET /index.htm HTTP/1.1\r\nX-Note: GET / HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void homePageVisits() {
        QFETCH(QByteArray, request);
        QFETCH(bool, visit);
        QCOMPARE(IsHomePageVisit(request), visit);
    }

    void pageAnswerHeads_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("headers");
        QTest::newRow("page") << 200 << QStringLiteral("index.htm")
                              << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                            "Content-Length: 9\r\nConnection: close\r\n\r\n");
        QTest::newRow("html") << 200 << QStringLiteral("A.HTML")
                              << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                            "Content-Length: 9\r\nConnection: close\r\n\r\n");
        QTest::newRow("not found")
            << 404 << QStringLiteral("notfound.htm")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n"
                          "Content-Length: 9\r\nConnection: close\r\n\r\n");
        QTest::newRow("busy") << 503 << QStringLiteral("full.htm")
                              << QByteArray("HTTP/1.1 503 Service Unavailable\r\nContent-Type: "
                                            "text/html\r\nContent-Length: 9\r\nRetry-After: "
                                            "5\r\nConnection: close\r\n\r\n");
    }
    void pageAnswerHeads() {
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(QByteArray, headers);
        QCOMPARE(serving::withoutDate(PageAnswerHead(status, name, 9)), headers);
    }

    void fileAnswerPlans_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("newDownload");
        const QByteArray tail = "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                                "Accept-Ranges: bytes\r\n";
        const QByteArray disposition = "Content-Disposition: inline; filename=\"Song.mp3\"\r\n"
                                       "Connection: close\r\n\r\n";
        const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n"
                                 "Content-Length: 1000\r\n" +
                                 tail + disposition;
        QTest::newRow("whole") << QByteArray("GET /song.mp3 HTTP/1.1\r\n\r\n") << whole << 0ll
                               << 1000ll << true;
        QTest::newRow("head") << QByteArray("HEAD /song.mp3 HTTP/1.1\r\n\r\n") << whole << 0ll
                              << 0ll << false;
        QTest::newRow("range from 0")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nRange: bytes=0-99\r\n\r\n")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Type: audio/mpeg\r\n"
                          "Content-Length: 100\r\n" +
                          tail + "Content-Range: bytes 0-99/1000\r\n" + disposition)
            << 0ll << 100ll << true;
        QTest::newRow("resume")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nRange: bytes=500-\r\n\r\n")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Type: audio/mpeg\r\n"
                          "Content-Length: 500\r\n" +
                          tail + "Content-Range: bytes 500-999/1000\r\n" + disposition)
            << 500ll << 500ll << false;
        QTest::newRow("range under the same date")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nRange: bytes=-10\r\n"
                          "If-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n")
            << QByteArray("HTTP/1.1 206 Partial Content\r\nContent-Type: audio/mpeg\r\n"
                          "Content-Length: 10\r\n" +
                          tail + "Content-Range: bytes 990-999/1000\r\n" + disposition)
            << 990ll << 10ll << false;
        QTest::newRow("range under another date")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nRange: bytes=500-\r\n"
                          "If-Range: Sun, 06 Nov 1994 08:49:38 GMT\r\n\r\n")
            << whole << 0ll << 1000ll << true;
        QTest::newRow("range under an entity tag")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nRange: bytes=500-\r\nIf-Range: \"x\"\r\n\r\n")
            << whole << 0ll << 1000ll << true;
        QTest::newRow("past the end")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nRange: bytes=1000-\r\n\r\n")
            << QByteArray("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n" + tail +
                          "Content-Range: bytes */1000\r\nConnection: close\r\n\r\n")
            << 0ll << 0ll << false;
    }
    void fileAnswerPlans() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, headers);
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(bool, newDownload);
        const QDateTime modified(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        const FileAnswer plan = PlanFileAnswer(request, QStringLiteral("Song.mp3"), 1000, modified);
        QCOMPARE(serving::withoutDate(plan.head), headers);
        QCOMPARE(plan.offset, offset);
        QCOMPARE(plan.length, length);
        QCOMPARE(plan.newDownload, newDownload);
    }

    void contentTypesAndWhatABrowserShows_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("shown");
        QTest::newRow("htm") << QStringLiteral("a.htm") << QByteArray("text/html") << true;
        QTest::newRow("mp3") << QStringLiteral("A.MP3") << QByteArray("audio/mpeg") << true;
        QTest::newRow("jpg") << QStringLiteral("a.jpg") << QByteArray("image/jpeg") << true;
        QTest::newRow("png") << QStringLiteral("a.png") << QByteArray("image/png") << true;
        QTest::newRow("pdf") << QStringLiteral("a.pdf") << QByteArray("application/pdf") << true;
        QTest::newRow("txt") << QStringLiteral("a.txt") << QByteArray("text/plain") << true;
        QTest::newRow("mp4") << QStringLiteral("a.mp4") << QByteArray("video/mp4") << true;
        QTest::newRow("zip") << QStringLiteral("a.zip") << QByteArray("application/zip") << false;
        QTest::newRow("odt") << QStringLiteral("a.odt")
                             << QByteArray("application/vnd.oasis.opendocument.text") << false;
        QTest::newRow("unknown") << QStringLiteral("a.qqqzz")
                                 << QByteArray("application/octet-stream") << false;
    }
    void contentTypesAndWhatABrowserShows() {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QFETCH(bool, shown);
        QCOMPARE(ContentTypeOf(name), type);
        QCOMPARE(ContentTypeOf(name), type); // the remembered answer is the same
        QCOMPARE(IsShownInBrowser(type), shown);
    }

    void uploadNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("plain") << QStringLiteral("song.mp3") << true;
        QTest::newRow("blanks and letters") << QStringLiteral("my sóng 2.zip") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("folder part") << QStringLiteral("sub/a.zip") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\a.zip") << false;
        QTest::newRow("parent") << QStringLiteral("a..zip") << false;
        QTest::newRow("hidden") << QStringLiteral(".bashrc") << false;
        QTest::newRow("control") << QStringLiteral("a\tb.zip") << false;
        QTest::newRow("next-line control") << QStringLiteral("a\u0085b.zip") << false;
        QTest::newRow("right-to-left override") << QStringLiteral("evil\u202Epiz.exe") << false;
        QTest::newRow("undecodable bytes") << QStringLiteral("a\uFFFDb.zip") << false;
        for (const char* c : {"<", ">", ":", "\"", "|", "?", "*"})
            QTest::addRow("character %s", c) << (QStringLiteral("a") + QLatin1String(c)) << false;
    }
    void uploadNames() {
        QFETCH(QString, name);
        QFETCH(bool, acceptable);
        QCOMPARE(IsAcceptableUploadName(name), acceptable);
    }

    void dateTimeTextIsShortDateAndLongTime() {
        const QDate day(2026, 3, 7);
        QCOMPARE(DateTimeText(QDateTime(day, QTime(15, 4, 9))),
                 QStringLiteral("3/7/2026 3:04:09 PM"));
        QCOMPARE(DateTimeText(QDateTime(day, QTime(0, 0, 1))),
                 QStringLiteral("3/7/2026 12:00:01 AM"));
        QCOMPARE(DateTimeText(QDateTime(day, QTime(0, 0))), QStringLiteral("3/7/2026"));
    }
};

TAVLO_TEST_MAIN_CORE(TestRequestParsing)
#include "test_request_parsing.moc"
