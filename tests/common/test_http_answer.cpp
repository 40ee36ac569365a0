#include "ByteRange.h"
#include "HttpAnswer.h"
#include "TestEnvironment.h"

#include <QTest>

// The answer writer both servers use, and the pure readers of the Range and If-Range headers.
class TestHttpAnswer : public QObject {
    Q_OBJECT

    const QDateTime now{QDate(2026, 3, 5), QTime(7, 8, 9), Qt::UTC};

private slots:
    void headHasStatusDateHeadersInOrderAndClose() {
        const QDateTime modified(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QCOMPARE(HttpAnswer(206, now)
                     .contentType("audio/mpeg")
                     .contentLength(100)
                     .lastModified(modified)
                     .acceptRanges()
                     .contentRange(100, 199, 5000)
                     .head(),
                 QByteArray("HTTP/1.1 206 Partial Content\r\n"
                            "Date: Thu, 05 Mar 2026 07:08:09 GMT\r\n"
                            "Content-Type: audio/mpeg\r\n"
                            "Content-Length: 100\r\n"
                            "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
                            "Accept-Ranges: bytes\r\n"
                            "Content-Range: bytes 100-199/5000\r\n"
                            "Connection: close\r\n\r\n"));
        QCOMPARE(HttpAnswer(503, now).contentLength(0).retryAfter(5).head(),
                 QByteArray("HTTP/1.1 503 Service Unavailable\r\n"
                            "Date: Thu, 05 Mar 2026 07:08:09 GMT\r\n"
                            "Content-Length: 0\r\nRetry-After: 5\r\nConnection: close\r\n\r\n"));
        QCOMPARE(HttpAnswer(416, now).unsatisfiedRange(5000).header("X-A", "b").head(),
                 QByteArray("HTTP/1.1 416 Range Not Satisfiable\r\n"
                            "Date: Thu, 05 Mar 2026 07:08:09 GMT\r\n"
                            "Content-Range: bytes */5000\r\nX-A: b\r\nConnection: close\r\n\r\n"));
        // A local time is written as the same moment in GMT.
        const QDateTime local = now.toOffsetFromUtc(2 * 3600);
        QVERIFY(
            HttpAnswer(404, local)
                .head()
                .startsWith("HTTP/1.1 404 Not Found\r\nDate: Thu, 05 Mar 2026 07:08:09 GMT\r\n"));
        QCOMPARE(ReasonPhrase(599), QByteArray("Unknown"));
    }

    void httpDatesInEveryForm_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("time");
        const QDateTime t(QDate(1994, 11, 6), QTime(8, 49, 37), Qt::UTC);
        QTest::newRow("preferred") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << t;
        QTest::newRow("obsolete rfc 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << t;
        QTest::newRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << t;
        QTest::newRow("blanks around") << QByteArray("  Sun, 06 Nov 1994 08:49:37 GMT ") << t;
        QTest::newRow("no zone") << QByteArray("Sun, 06 Nov 1994 08:49:37") << QDateTime();
        QTest::newRow("bad month") << QByteArray("Sun, 06 Nox 1994 08:49:37 GMT") << QDateTime();
        QTest::newRow("bad day") << QByteArray("Sun, 31 Feb 1994 08:49:37 GMT") << QDateTime();
        QTest::newRow("bad clock") << QByteArray("Sun, 06 Nov 1994 08:49 GMT") << QDateTime();
        QTest::newRow("entity tag") << QByteArray("\"abc\"") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
    }
    void httpDatesInEveryForm() {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, time);
        QCOMPARE(ParseHttpDate(text), time);
        if (time.isValid())
            QCOMPARE(HttpDate(time), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
    }

    void contentDisposition_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain") << false << QStringLiteral("photos.zip")
                               << QByteArray("attachment; filename=\"photos.zip\"");
        QTest::newRow("inline") << true << QStringLiteral("a.pdf")
                                << QByteArray("inline; filename=\"a.pdf\"");
        QTest::newRow("blank") << false << QStringLiteral("My Song.zip")
                               << QByteArray("attachment; filename=\"My Song.zip\"; "
                                             "filename*=UTF-8''My%20Song.zip");
        QTest::newRow("non-ASCII")
            << false << QStringLiteral("mï ß €.odt")
            << QByteArray("attachment; filename=\"m_ _ _.odt\"; "
                          "filename*=UTF-8''m%C3%AF%20%C3%9F%20%E2%82%AC.odt");
        QTest::newRow("quote backslash percent")
            << false << QStringLiteral("a'b\\c%d;e.zip")
            << QByteArray("attachment; filename=\"a'b_c_d;e.zip\"; "
                          "filename*=UTF-8''a%27b%5Cc%25d%3Be.zip");
        QTest::newRow("attr-chars stay") << false << QStringLiteral("a b!#$&+^`|~.zip")
                                         << QByteArray("attachment; filename=\"a b!#$&+^`|~.zip\"; "
                                                       "filename*=UTF-8''a%20b!#$&+^`|~.zip");
    }
    void contentDisposition() {
        QFETCH(bool, shown);
        QFETCH(QString, name);
        QFETCH(QByteArray, value);
        QCOMPARE(ContentDispositionValue(shown ? HttpAnswer::Disposition::Inline
                                               : HttpAnswer::Disposition::Attachment,
                                         name),
                 value);
    }

    void rangeHeaders_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        const int whole = int(ByteRange::Kind::Whole);
        const int part = int(ByteRange::Kind::Partial);
        const int past = int(ByteRange::Kind::Unsatisfiable);
        QTest::newRow("none") << QByteArray() << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("first bytes") << QByteArray("bytes=0-99") << 1000ll << part << 0ll << 99ll;
        QTest::newRow("middle") << QByteArray("bytes=500-599") << 1000ll << part << 500ll << 599ll;
        QTest::newRow("open end") << QByteArray("bytes=500-") << 1000ll << part << 500ll << 999ll;
        QTest::newRow("suffix") << QByteArray("bytes=-100") << 1000ll << part << 900ll << 999ll;
        QTest::newRow("suffix over size")
            << QByteArray("bytes=-5000") << 1000ll << part << 0ll << 999ll;
        QTest::newRow("last past end")
            << QByteArray("bytes=900-5000") << 1000ll << part << 900ll << 999ll;
        QTest::newRow("last byte")
            << QByteArray("bytes=999-999") << 1000ll << part << 999ll << 999ll;
        QTest::newRow("unit any case, blanks")
            << QByteArray(" Bytes = 10 - 19 ") << 1000ll << part << 10ll << 19ll;
        QTest::newRow("empty list elements")
            << QByteArray("bytes=,0-9,") << 1000ll << part << 0ll << 9ll;
        QTest::newRow("huge last")
            << QByteArray("bytes=1-99999999999999999999999") << 1000ll << part << 1ll << 999ll;
        QTest::newRow("past the end") << QByteArray("bytes=1000-") << 1000ll << past << 0ll << -1ll;
        QTest::newRow("huge first")
            << QByteArray("bytes=99999999999999999999999-") << 1000ll << past << 0ll << -1ll;
        QTest::newRow("empty suffix") << QByteArray("bytes=-0") << 1000ll << past << 0ll << -1ll;
        QTest::newRow("two ranges")
            << QByteArray("bytes=0-9,20-29") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("backwards") << QByteArray("bytes=9-0") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("other unit") << QByteArray("items=0-9") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("no equals") << QByteArray("bytes 0-9") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("no dash") << QByteArray("bytes=10") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("just a dash") << QByteArray("bytes=-") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("sign") << QByteArray("bytes=+1-9") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("negative") << QByteArray("bytes=--5") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("letters") << QByteArray("bytes=0x1-9") << 1000ll << whole << 0ll << 999ll;
        QTest::newRow("empty body") << QByteArray("bytes=0-") << 0ll << whole << 0ll << -1ll;
    }
    void rangeHeaders() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, size);
        QFETCH(int, kind);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const ByteRange range = ParseByteRange(value, size);
        QCOMPARE(int(range.kind), kind);
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    }

    void ifRange_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("holds");
        QTest::newRow("absent") << QByteArray() << true;
        QTest::newRow("same date") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << true;
        QTest::newRow("same date, old form")
            << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << true;
        QTest::newRow("other date") << QByteArray("Sun, 06 Nov 1994 08:49:38 GMT") << false;
        QTest::newRow("entity tag") << QByteArray("\"5f-1a\"") << false;
        QTest::newRow("weak tag") << QByteArray("W/\"5f\"") << false;
        QTest::newRow("garbage") << QByteArray("yesterday") << false;
    }
    void ifRange() {
        QFETCH(QByteArray, value);
        QFETCH(bool, holds);
        const QDateTime modified(QDate(1994, 11, 6), QTime(8, 49, 37, 250), Qt::UTC);
        QCOMPARE(IfRangeHolds(value, modified), holds);
    }
};

TAVLO_TEST_MAIN_CORE(TestHttpAnswer)
#include "test_http_answer.moc"
