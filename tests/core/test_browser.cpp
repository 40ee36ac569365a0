#include "ServingFixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

using namespace serving;

// A real browser on a port other than 80 walks the site: index.htm, the Files link to
// files.htm, a download saved byte-identical under its own name, and a text file the browser
// shows itself.
class TestBrowser : public QObject {
    Q_OBJECT

private slots:
    void chromiumFollowsFilesDownloadsAndShows() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        Server server;
        QVERIFY(server.port != 80);
        // The links of files.htm carry the address with its port.
        server.engine->setLocalIP(QStringLiteral("127.0.0.1:") + QString::number(server.port));
        const QByteArray bytes = bytesOfSize(3 * 1024 * 1024 + 123);
        server.add(QStringLiteral("Holiday Photos.zip"), bytes);
        const QByteArray text = "Shopping list\nbread\nmilk";
        server.add(QStringLiteral("notes.txt"), text);
        TempFolder downloads;
        TempFolder profile;
        const ToolRun walk =
            runTool(QStringLiteral("python3"),
                    {QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/browser_walk.py"), chromium,
                     server.url(QStringLiteral("index.htm")), QStringLiteral("Files"),
                     QStringLiteral("Holiday%20Photos.zip"), downloads.path(), profile.path(),
                     server.url(QStringLiteral("notes.txt"))},
                    90000);
        QVERIFY2(walk.finished && walk.exitCode == 0, walk.err.constData());
        const QList<QByteArray> lines = walk.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const QString saved = QString::fromUtf8(lines[0]);
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("Holiday Photos.zip"));
        QVERIFY(readFileBytes(saved) == bytes);
        const QJsonObject shown = QJsonDocument::fromJson(lines[1]).object();
        QCOMPARE(shown.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
        QCOMPARE(shown.value(QStringLiteral("text")).toString().trimmed(),
                 QString::fromLatin1(text));
        QCOMPARE(server.engine->downloadCount(), qint64(2));
        QVERIFY(server.serverLog().contains("GET /files.htm HTTP/1.1"));
    }
};

TAVLO_TEST_MAIN_CORE(TestBrowser)
#include "test_browser.moc"
