/*
 * Drives an installed chromium through Python helper scripts that print their findings as lines on
 * standard output, and compares those lines with the server's own state. Both slots skip when
 * chromium is not found. The first follows links from index.htm to a saved download and a text
 * file shown in the browser. The second loads every site page and several program templates at a
 * phone's width and reads back each page's viewport and widths as JSON.
 */
#include "BrowserUploadAnswer.h"
#include "ServingFixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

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
        // On any port but 80, a link without the port would lead nowhere, so the walk also checks
        // the links.
        QVERIFY(server.port != 80);
        // The links of files.htm carry the address with its port.
        server.engine->share().setLocalIP(QStringLiteral("127.0.0.1:") +
                                          QString::number(server.port));
        const QByteArray bytes = bytesOfSize(3 * 1024 * 1024 + 123);
        server.add(QStringLiteral("Holiday Photos.zip"), bytes);
        const QByteArray text = "Shopping list\nbread\nmilk";
        server.add(QStringLiteral("notes.txt"), text);
        TempFolder downloads;
        TempFolder profile;
        // The script gets the browser, the start page, the link text to follow, the encoded name
        // to download, the download and profile folders, and the text page, with a 90-second
        // limit.
        const ToolRun walk =
            runTool(QStringLiteral("python3"),
                    {QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/browser_walk.py"), chromium,
                     server.url(QStringLiteral("index.htm")), QStringLiteral("Files"),
                     QStringLiteral("Holiday%20Photos.zip"), downloads.path(), profile.path(),
                     server.url(QStringLiteral("notes.txt"))},
                    90000);
        QVERIFY2(walk.finished && walk.exitCode == 0, walk.err.constData());
        // Line one is the saved file's path, and line two is the shown page as JSON.
        const QList<QByteArray> lines = walk.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const QString saved = QString::fromUtf8(lines[0]);
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("Holiday Photos.zip"));
        QVERIFY(readFileBytes(saved) == bytes);
        const QJsonObject shown = QJsonDocument::fromJson(lines[1]).object();
        QCOMPARE(shown.value(QStringLiteral("type")).toString(), QStringLiteral("text/plain"));
        QCOMPARE(shown.value(QStringLiteral("text")).toString().trimmed(),
                 QString::fromLatin1(text));
        // Both the zip and the shown text file count as downloads.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(2));
        QVERIFY(server.serverLog().contains("GET /files.htm HTTP/1.1"));
    }

    // Every page of the site as a phone shows it (390 by 844, the viewport meta honoured):
    // each carries a viewport and fits the width, long file names included, so nothing needs
    // scrolling sideways. TAVLO_PHONE_SHOTS names a folder for screenshots of them.
    void pagesFitAPhone() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        Server server;
        server.engine->share().setLocalIP(QStringLiteral("127.0.0.1:") +
                                          QString::number(server.port));
        // The site as the first run lays it out, from the program's own templates.
        for (const char* name : {"index.htm", "files_blank.htm", "help.htm"}) {
            QFile::remove(server.share.file(QLatin1String(name)));
            QVERIFY(QFile::copy(server.program.file(QLatin1String(name)),
                                server.share.file(QLatin1String(name))));
        }
        server.parts->content.UpdateIndexIP();
        // Long names, one of them without blanks, test that a page still fits when a name cannot
        // break at a space.
        server.add(QStringLiteral("HOLIDAY_PHOTOS_FROM_THE_SUMMER_AT_THE_LAKE_2026_ALL.ZIP"), "z");
        server.add(QStringLiteral("Holiday Photos From The Summer At The Lake.zip"), "z");
        server.add(QStringLiteral("notes.txt"), "n");
        // With uploading on, the pages carry the Upload link and upload.htm shows its form.
        server.engine->uploadPolicy().setUploadingAllowed(true);
        server.reload();

        TempFolder pages;
        // The answer is a full HTTP reply, and only the part after the first blank line is saved,
        // as a local page.
        const QByteArray answer = BrowserUploadAnswer(
            200, QStringLiteral("Upload complete"),
            {QStringLiteral("Received A_RATHER_LONG_NAME_OF_A_FILE_SENT_FROM_A_PHONE_2026.JPG")});
        const QString result =
            pages.write(QStringLiteral("answer.htm"), answer.mid(answer.indexOf("\r\n\r\n") + 4));
        QStringList urls;
        for (const char* page : {"index.htm", "files.htm", "help.htm", "upload.htm"})
            urls << server.url(QLatin1String(page));
        // These templates are loaded straight from the program folder through file URLs, not
        // served.
        for (const char* name : {"full.htm", "result_blank.htm", "notfound.htm"})
            urls << QUrl::fromLocalFile(server.program.file(QLatin1String(name))).toString();
        urls << QUrl::fromLocalFile(result).toString();

        TempFolder profile;
        // When the variable is unset, "-" is passed in place of a folder.
        QString shots = qEnvironmentVariable("TAVLO_PHONE_SHOTS");
        if (shots.isEmpty())
            shots = QStringLiteral("-");
        const ToolRun run =
            runTool(QStringLiteral("python3"),
                    QStringList{QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/phone_width.py"),
                                chromium, profile.path(), shots} +
                        urls,
                    120000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        // There is one JSON line for each URL.
        QCOMPARE(lines.size(), urls.size());
        for (const QByteArray& line : lines) {
            const QJsonObject page = QJsonDocument::fromJson(line).object();
            QVERIFY2(page.value(QStringLiteral("viewport")).toBool(), line.constData());
            // A clientWidth of 390 shows that the phone width took effect, and a scrollWidth of at
            // most 390 means nothing reaches past it.
            QCOMPARE(page.value(QStringLiteral("clientWidth")).toInt(), 390);
            QVERIFY2(page.value(QStringLiteral("scrollWidth")).toInt() <= 390, line.constData());
        }
    }
};

TAVLO_TEST_MAIN_CORE(TestBrowser)
#include "test_browser.moc"
