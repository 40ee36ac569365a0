#include "ServingFixture.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace serving;

// A real browser walks the site: index.htm, the Files link to files.htm, and a download that
// must arrive byte-identical. Chromium accepts a response without a header (our downloads) only
// from the default port, so this test serves on port 80 and is skipped where that port cannot
// be had.
class TestBrowser : public QObject {
    Q_OBJECT

private slots:
    void chromiumFollowsFilesAndDownloads() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::Any, 80))
                QSKIP("port 80 is not available");
        }
        Server server(true, true, 80);
        const QByteArray bytes = bytesOfSize(3 * 1024 * 1024 + 123);
        server.add(QStringLiteral("Holiday.mp3"), bytes);
        server.add(QStringLiteral("archive.zip"), bytesOfSize(5000, 9));
        TempFolder downloads;
        TempFolder profile;
        const ToolRun walk =
            runTool(QStringLiteral("python3"),
                    {QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/browser_walk.py"), chromium,
                     QStringLiteral("http://127.0.0.1/index.htm"), QStringLiteral("Files"),
                     QStringLiteral("Holiday.mp3"), downloads.path(), profile.path()},
                    90000);
        QVERIFY2(walk.finished && walk.exitCode == 0, walk.err.constData());
        const QString saved = QString::fromUtf8(walk.out.trimmed());
        QCOMPARE(readFileBytes(saved), bytes);
        QCOMPARE(server.engine->downloadCount(), qint64(1));
        QVERIFY(server.serverLog().contains("GET /files.htm HTTP/1.1"));
    }
};

TAVLO_TEST_MAIN_CORE(TestBrowser)
#include "test_browser.moc"
