#include "TestEnvironment.h"
#include "core/DateTimeText.h"
#include "core/RequestParsing.h"
#include "core/UploadReceiver.h"

#include <QCoreApplication>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

// The pure parts of serving: reading a request, the page response bytes, upload names and the
// date-and-time text.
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
                              << name("");
        QTest::newRow("html counts as a page")
            << QByteArray("GET /a.html HTTP/1.0\r\n\r\n") << name("a.html") << name("");
        QTest::newRow("upper-case extension is no page")
            << QByteArray("GET /INDEX.HTM HTTP/1.0\r\n\r\n") << name("") << name("");
        QTest::newRow("download keeps its case")
            << QByteArray("GET /song.mp3 HTTP/1.1\r\n\r\n") << name("") << name("song.mp3");
        QTest::newRow("download extension in any case")
            << QByteArray("GET /Logo.gif HTTP/1.1\r\n\r\n") << name("") << name("Logo.gif");
        QTest::newRow("page and download at once") << QByteArray("GET /a.zip.htm HTTP/1.1\r\n\r\n")
                                                   << name("a.zip.htm") << name("a.zip.htm");
        QTest::newRow("blanks around the name are dropped")
            << QByteArray("GET /  x.htm  HTTP/1.1\r\n\r\n") << name("x.htm") << name("");
        QTest::newRow("no slash and no marker is the root")
            << QByteArray("\r\n") << name("index.htm") << name("");
        QTest::newRow("marker without a slash before it fails")
            << QByteArray("x.htm HTTP/1.1") << fails() << name("");
        QTest::newRow("slash without marker fails")
            << QByteArray("User-Agent: Mozilla/5.0\r\n\r\n") << fails() << name("");
        QTest::newRow("slash after the marker fails")
            << QByteArray("GET x.zip HTTP/1.1\r\nAccept: */*\r\n") << fails() << fails();
        QTest::newRow("cut-off request line fails")
            << QByteArray("GET /ind") << fails() << name("");
        // Names are percent-decoded (UTF-8) and lose their query part.
        QTest::newRow("escaped blank")
            << QByteArray("GET /my%20page.htm HTTP/1.1\r\n") << name("my page.htm") << name("");
        QTest::newRow("escaped UTF-8 name")
            << QByteArray("GET /m%C3%BCsik.mp3 HTTP/1.1\r\n") << name("") << name("müsik.mp3");
        QTest::newRow("query dropped")
            << QByteArray("GET /files.htm?sort=1 HTTP/1.1\r\n") << name("files.htm") << name("");
        QTest::newRow("root with a query")
            << QByteArray("GET /?x=1 HTTP/1.1\r\n") << name("index.htm") << name("");
        QTest::newRow("extension only in the query")
            << QByteArray("GET /x.htm?get=a.zip HTTP/1.1\r\n") << name("x.htm") << name("");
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

    void pageResponseIsStatusLengthAndBody() {
        QCOMPARE(BuildPageResponse("<p>hi</p>"),
                 QByteArray("HTTP/1.1 200\r\nContent-Length: 9\r\n\r\n<p>hi</p>"));
        QCOMPARE(BuildPageResponse({}), QByteArray("HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n"));
        // The length counts bytes.
        QCOMPARE(BuildPageResponse("\xC3\xBC"),
                 QByteArray("HTTP/1.1 200\r\nContent-Length: 2\r\n\r\n\xC3\xBC"));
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
