// The share folder's content as a browser meets it over a real connection: the links of
// files.htm lead to the files whatever their names, and root hits are counted and stored.
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServingFixture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace serving;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// What a browser shows for the few references an entry line's text can hold.
QString unescaped(QString text) {
    text.replace(s("&lt;"), s("<")).replace(s("&gt;"), s(">"));
    text.replace(s("&quot;"), s("\"")).replace(s("&#39;"), s("'"));
    return text.replace(s("&amp;"), s("&"));
}

// The body of a page response.
QByteArray bodyOf(const QByteArray& response) {
    const qsizetype end = response.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : response.mid(end + 4);
}
} // namespace

class TestContentServing : public QObject {
    Q_OBJECT

private slots:
    // files.htm is fetched, the one link that is not a page is followed as a browser follows
    // it, and the file's bytes come back. The link must be the anchor's only attribute, and its
    // text must show the name as offered.
    void filesPageLinksDownload_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << s("A.ZIP");
        QTest::newRow("blanks") << s("my song.mp3");
        QTest::newRow("percent sign") << s("100% pure.zip");
        QTest::newRow("hash") << s("track #1.mp3");
        QTest::newRow("non-ASCII letters") << s("café ünïcode.mp3");
        QTest::newRow("ampersand and apostrophe") << s("rock & roll's.zip");
        QTest::newRow("attribute injection") << s("x autofocus onfocus=alert(1) .zip");
        QTest::newRow("escape-like text") << s("a%2Fb%00 &amp;.zip");
    }
    void filesPageLinksDownload() {
        QFETCH(QString, name);
        Server server;
        const QString address = s("127.0.0.1:") + QString::number(server.port);
        server.engine->share().setLocalIP(address);
        const QByteArray bytes = bytesOfSize(5000, 11);
        server.add(name, bytes);

        const QByteArray page = bodyOf(rawExchange(server.port, "GET /files.htm HTTP/1.1\r\n\r\n"));
        static const QRegularExpression anchor(
            s("^<p class=MsoNormal><a href=([^\\s\"'<>=`]+)>([^<]*)</a></p>$"));
        QStringList links;
        QStringList texts;
        for (const QByteArray& line : page.split('\n')) {
            const QString text = QString::fromUtf8(line.trimmed());
            if (!text.contains(s("<p class=MsoNormal><a href=")))
                continue;
            const QRegularExpressionMatch m = anchor.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            if (m.captured(1).endsWith(s(".HTM")))
                continue;
            links << m.captured(1);
            texts << unescaped(m.captured(2));
        }
        QCOMPARE(links.size(), 1);
        QCOMPARE(texts.first(), s("http://") + address + s("/") + name.toUpper());

        const QUrl url(links.first());
        QVERIFY(url.isValid());
        QCOMPARE(url.authority(), address);
        QCOMPARE(url.fragment(), QString());
        const QByteArray request = "GET " + url.path(QUrl::FullyEncoded).toLatin1() +
                                   " HTTP/1.1\r\nHost: " + address.toLatin1() +
                                   "\r\nConnection: close\r\n\r\n";
        QCOMPARE(parseReply(rawExchange(server.port, request)).body, bytes);
        QCOMPARE(server.engine->counters().downloadCount(), qint64(1));
    }

    // With the counter enabled, a burst of root requests is counted in full but does not write
    // the settings file for each hit; the stored count catches up, and shutdown stores the rest.
    void rootHitsAreStoredWithoutAWritePerHit() {
        Server server;
        HitCounter& counter = server.parts->content.hitCounter();
        counter.toggleEnabled();
        QSignalSpy writes(&counter.countStore(), &HitCountStore::written);
        const auto hits = [&](int n) {
            for (int i = 0; i < n; ++i)
                QVERIFY(rawExchange(server.port, "GET / HTTP/1.1\r\n\r\n").contains("Home"));
        };
        AppSettings& settings = server.engine->settings();

        hits(12);
        QTRY_COMPARE(settings.value(s("HCCount")), s("12"));
        QVERIFY2(writes.size() < 12, qPrintable(QString::number(writes.size())));

        hits(3);
        server.parts->shutdown();
        QCOMPARE(server.engine->counters().hitCount(), qint64(15));
        QCOMPARE(settings.value(s("HCCount")), s("15"));
    }
};

TAVLO_TEST_MAIN_CORE(TestContentServing)
#include "test_content_serving.moc"
