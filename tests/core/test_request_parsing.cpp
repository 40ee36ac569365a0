#include "BrowserUploadHead.h"
#include "ContentTypes.h"
#include "DateTimeText.h"
#include "RequestParsing.h"
#include "ServerAnswers.h"
#include "ServerRoutes.h"
#include "ServingText.h"
#include "TestEnvironment.h"
#include "UploadReceiver.h"

#include <QCoreApplication>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// The request as the server reads it; its heads are far below the limit.
RequestHead parsed(const QByteArray& request) {
    return ParseRequestHead(request, 16384);
}
} // namespace

// The pure parts of serving: reading a request, routing it, the heads of page and file answers,
// content types, upload names and the date-and-time text.
class TestRequestParsing : public QObject {
    Q_OBJECT

    // Not a request the server takes: malformed, or its head never ends.
    static std::optional<QString> refused() { return std::nullopt; }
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
        QTest::newRow("lines ending in a bare line feed")
            << QByteArray("GET /a.zip HTTP/1.1\nHost: x\n\n") << name("") << name("a.zip");
        QTest::newRow("absolute form") << QByteArray("GET http://host:8080/a.zip HTTP/1.1\r\n\r\n")
                                       << name("") << name("a.zip");
        // What a chunk of the old per-chunk reading could hold is no request of its own now.
        QTest::newRow("only blank lines") << QByteArray("\r\n") << refused() << refused();
        QTest::newRow("marker without a slash before it")
            << QByteArray("x.htm HTTP/1.1\r\n\r\n") << refused() << refused();
        QTest::newRow("a header line alone")
            << QByteArray("User-Agent: Mozilla/5.0\r\n\r\n") << refused() << refused();
        QTest::newRow("target without a slash")
            << QByteArray("GET x.zip HTTP/1.1\r\nAccept: */*\r\n\r\n") << refused() << refused();
        QTest::newRow("cut-off request line") << QByteArray("GET /ind") << refused() << refused();
        QTest::newRow("request line in lower case")
            << QByteArray("get / http/1.1\r\n\r\n") << refused() << refused();
        QTest::newRow("blank before a colon")
            << QByteArray("GET / HTTP/1.1\r\nContent-Length : 5\r\n\r\n") << refused() << refused();
        QTest::newRow("folded header line")
            << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n") << refused() << refused();
        QTest::newRow("carriage return inside a header")
            << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r2\r\n\r\n") << refused() << refused();
        QTest::newRow("HTTP/2 request line")
            << QByteArray("GET / HTTP/2.0\r\n\r\n") << refused() << refused();
        // Names are percent-decoded (UTF-8) and lose their query part.
        QTest::newRow("escaped blank") << QByteArray("GET /my%20page.htm HTTP/1.1\r\n\r\n")
                                       << name("my page.htm") << name("my page.htm");
        QTest::newRow("escaped UTF-8 name")
            << QByteArray("GET /m%C3%BCsik.mp3 HTTP/1.1\r\n\r\n") << name("") << name("müsik.mp3");
        QTest::newRow("query dropped") << QByteArray("GET /files.htm?sort=1 HTTP/1.1\r\n\r\n")
                                       << name("files.htm") << name("files.htm");
        QTest::newRow("root with a query")
            << QByteArray("GET /?x=1 HTTP/1.1\r\n\r\n") << name("index.htm") << name("");
        QTest::newRow("extension only in the query")
            << QByteArray("GET /x.htm?get=a.zip HTTP/1.1\r\n\r\n") << name("x.htm")
            << name("x.htm");
        QTest::newRow("folder part never matches")
            << QByteArray("GET /sub/a.zip HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("escaped folder part never matches")
            << QByteArray("GET /..%2Fsecret.htm HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("backslash never matches")
            << QByteArray("GET /..%5Ca.zip HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("control character never matches")
            << QByteArray("GET /a%00.htm HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("broken UTF-8 never matches")
            << QByteArray("GET /a%FF.zip HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("next-line control never matches")
            << QByteArray("GET /a%C2%85.htm HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("right-to-left override never matches")
            << QByteArray("GET /evil%E2%80%AEpiz.exe HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("markup characters never match")
            << QByteArray("GET /a%3Cb%3E.zip HTTP/1.1\r\n\r\n") << name("") << name("");
        QTest::newRow("escaped hash and percent are names")
            << QByteArray("GET /%231%25.zip HTTP/1.1\r\n\r\n") << name("") << name("#1%.zip");
    }
    void requestedPageAndFile() {
        QFETCH(QByteArray, request);
        QFETCH(std::optional<QString>, page);
        QFETCH(std::optional<QString>, file);
        const RequestHead head = parsed(request);
        QCOMPARE(head.status == RequestHead::Status::Complete, page.has_value());
        if (!page)
            return;
        QCOMPARE(GetRequestedPage(head), *page);
        QCOMPARE(GetRequestedFile(head), *file);
    }

    void headerFields() {
        const RequestHead head =
            parsed("HEAD /a.zip HTTP/1.0\r\nHost: x\r\nrange:  bytes=0-9 \r\n"
                   "If-Range: Sun, 06 Nov 1994 08:49:37 GMT\r\nX-Two: 1\r\nx-two: 2\r\n\r\n"
                   "Range: late");
        QCOMPARE(head.method, QByteArray("HEAD"));
        QCOMPARE(head.header("Range"), QByteArray("bytes=0-9"));
        QCOMPARE(head.header("if-range"), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
        QCOMPARE(head.header("Host"), QByteArray("x"));
        QCOMPARE(head.header("Accept"), QByteArray());
        QCOMPARE(head.headerCount("X-TWO"), 2);
        QCOMPARE(head.header("x-two"), QByteArray("1"));
        // A name that only begins alike is another field.
        QCOMPARE(parsed("GET / HTTP/1.1\nRanges: x\nRange: y\n\n").header("Range"),
                 QByteArray("y"));
    }

    // The hit counter's decision: only a GET of the root itself is a visit to the home page.
    void homePageVisits_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("visit");
        QTest::newRow("GET /") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true;
        QTest::newRow("HTTP/1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << true;
        QTest::newRow("HEAD /") << QByteArray("HEAD / HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("POST /") << QByteArray("POST / HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("/index.htm") << QByteArray("GET /index.htm HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("root with a query") << QByteArray("GET /?a HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("root with an empty query") << QByteArray("GET /? HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("a header that looks like one")
            << QByteArray("GET /index.htm HTTP/1.1\r\nX-Note: GET / HTTP/1.1\r\n\r\n") << false;
    }
    void homePageVisits() {
        QFETCH(QByteArray, request);
        QFETCH(bool, visit);
        QCOMPARE(IsHomePageVisit(parsed(request)), visit);
    }

    // One table routes every request: the method and the path decide, OPTIONS and refusals
    // name the methods taken at the path.
    void routes_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("route");
        QTest::addColumn<QByteArray>("allow");
        const int take = int(RouteDecision::Kind::Route);
        const int notAllowed = int(RouteDecision::Kind::NotAllowed);
        const int unknown = int(RouteDecision::Kind::NotImplemented);
        const int site = int(ServerRoute::Site);
        const int put = int(ServerRoute::PutUpload);
        const int form = int(ServerRoute::FormUpload);
        const int tus = int(ServerRoute::Tus);
        const int dav = int(ServerRoute::Dav);
        const QByteArray read = "GET, HEAD, OPTIONS, PROPFIND, PROPPATCH, PUT, LOCK, UNLOCK";
        QTest::newRow("GET a page") << QByteArray("GET /a.htm") << take << site << QByteArray();
        QTest::newRow("HEAD a file") << QByteArray("HEAD /a.zip") << take << site << QByteArray();
        QTest::newRow("GET the upload folder")
            << QByteArray("GET /upload/a.zip") << take << site << QByteArray();
        QTest::newRow("PUT an upload")
            << QByteArray("PUT /upload/a.zip") << take << put << QByteArray();
        QTest::newRow("POST the form")
            << QByteArray("POST /upload.htm?x=1") << take << form << QByteArray();
        // The share mounted as a folder takes its methods at any path; DELETE, MOVE, COPY and
        // MKCOL only to refuse them, so they are never named as taken.
        QTest::newRow("DELETE a file")
            << QByteArray("DELETE /a.zip") << take << dav << QByteArray();
        QTest::newRow("PUT outside the uploads")
            << QByteArray("PUT /a.zip") << take << dav << QByteArray();
        QTest::newRow("MOVE an upload")
            << QByteArray("MOVE /upload/a.zip") << take << dav << QByteArray();
        QTest::newRow("POST another page")
            << QByteArray("POST /upload.html") << notAllowed << site << read;
        QTest::newRow("POST in another case")
            << QByteArray("POST /UPLOAD.HTM") << notAllowed << site << read;
        QTest::newRow("PATCH an upload") << QByteArray("PATCH /upload/a.zip") << notAllowed << site
                                         << QByteArray("PUT, GET, HEAD, OPTIONS, PROPFIND, "
                                                       "PROPPATCH, LOCK, UNLOCK");
        QTest::newRow("OPTIONS a file")
            << QByteArray("OPTIONS /a.zip") << take << dav << QByteArray();
        QTest::newRow("OPTIONS the server")
            << QByteArray("OPTIONS *") << take << dav << QByteArray();
        QTest::newRow("PROPFIND a page")
            << QByteArray("PROPFIND /a.htm") << take << dav << QByteArray();
        // The resumable uploads answer OPTIONS themselves, with their protocol's headers.
        QTest::newRow("OPTIONS the resumable uploads")
            << QByteArray("OPTIONS /tus/") << take << tus << QByteArray();
        QTest::newRow("create a resumable upload")
            << QByteArray("POST /tus/") << take << tus << QByteArray();
        QTest::newRow("a piece of one")
            << QByteArray("PATCH /tus/0a1b") << take << tus << QByteArray();
        QTest::newRow("its state") << QByteArray("HEAD /tus/0a1b") << take << tus << QByteArray();
        QTest::newRow("its end") << QByteArray("DELETE /tus/0a1b") << take << tus << QByteArray();
        QTest::newRow("GET of one is the site's")
            << QByteArray("GET /tus/0a1b") << take << site << QByteArray();
        QTest::newRow("POST to one")
            << QByteArray("POST /tus/0a1b") << notAllowed << site
            << QByteArray(
                   "OPTIONS, HEAD, PATCH, DELETE, GET, PROPFIND, PROPPATCH, PUT, LOCK, UNLOCK");
        QTest::newRow("unknown method")
            << QByteArray("BREW /pot") << unknown << site << QByteArray();
    }
    void routes() {
        QFETCH(QByteArray, request);
        QFETCH(int, kind);
        QFETCH(int, route);
        QFETCH(QByteArray, allow);
        const RequestHead head = parsed(request + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(head.status, RequestHead::Status::Complete);
        const RouteDecision decision = DecideServerRoute(head);
        QCOMPARE(int(decision.kind), kind);
        if (decision.kind == RouteDecision::Kind::Route)
            QCOMPARE(int(decision.route), route);
        QCOMPARE(decision.allow, allow);
    }

    // What an upload request's head says, or why it cannot be taken.
    void uploadHeads_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("length");
        const int ok = int(UploadHead::Status::Ok);
        const int bad = int(UploadHead::Status::Bad);
        const int noLength = int(UploadHead::Status::NoLength);
        QTest::newRow("plain") << QByteArray("Content-Length: 5") << ok << "a b.zip" << 5ll;
        QTest::newRow("no length") << QByteArray("X-A: 1") << noLength << "a b.zip" << -1ll;
        QTest::newRow("chunked") << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 5")
                                 << noLength << "a b.zip" << -1ll;
        QTest::newRow("two lengths")
            << QByteArray("Content-Length: 5\r\nContent-Length: 6") << bad << "a b.zip" << 5ll;
        QTest::newRow("signed length")
            << QByteArray("Content-Length: +5") << bad << "a b.zip" << 5ll;
    }
    void uploadHeads() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(qint64, length);
        const RequestHead head =
            parsed("PUT /upload/a%20b.zip HTTP/1.1\r\n" + request + "\r\n\r\n");
        const UploadHead upload = ReadUploadHead(head, UploadHead::Kind::Put);
        QCOMPARE(int(upload.status), status);
        QCOMPARE(upload.name, name);
        QCOMPARE(upload.length, length);
    }
    void uploadNameIsUtf8() {
        const RequestHead head =
            parsed("PUT /upload/a%FF.zip HTTP/1.1\r\nContent-Length: 1\r\n\r\n");
        QCOMPARE(ReadUploadHead(head, UploadHead::Kind::Put).status, UploadHead::Status::Bad);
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
        const QByteArray tag = "ETag: \"3e8-b690b434e8\"\r\n";
        const QByteArray date = "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n";
        const QByteArray tail = tag + date + "Accept-Ranges: bytes\r\n";
        const QByteArray disposition = "Content-Disposition: inline; filename=\"Song.mp3\"\r\n"
                                       "Connection: close\r\n\r\n";
        const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n"
                                 "Content-Length: 1000\r\n" +
                                 tail + disposition;
        QTest::newRow("whole") << QByteArray("GET /song.mp3 HTTP/1.1\r\n\r\n") << whole << 0ll
                               << 1000ll << true;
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
        QTest::newRow("the client has it")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nIf-None-Match: \"3e8-b690b434e8\"\r\n\r\n")
            << QByteArray("HTTP/1.1 304 Not Modified\r\n" + tag + date +
                          "Connection: close\r\n\r\n")
            << 0ll << 0ll << false;
        QTest::newRow("the client has another")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\nIf-None-Match: \"3e8-b690b434e9\"\r\n\r\n")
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
        const FileAnswer plan =
            PlanFileAnswer(parsed(request), QStringLiteral("Song.mp3"), 1000, modified);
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
