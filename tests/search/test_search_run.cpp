// The search run against the shipped directory server and running servers, with fixtures for
// the pages that go wrong. The pauses are recorded instead of slept through.

#include "DirectoryProcess.h"
#include "EntryLines.h"
#include "HttpFixtureServer.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "SearchFixtures.h"
#include "SearchRun.h"
#include "ServerCache.h"
#include "ServingFixture.h"
#include "UrlDownload.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace searching;
using namespace Qt::StringLiterals;

namespace {
// The search tool in a temporary program folder, with recorded pauses.
struct Tool {
    TempProgramFolder program;
    ScriptedInteraction ui;
    RecordingDisplay display;
    SearchRun run{program.path(), ui, display};
    std::function<void()> onPause;

    Tool() {
        writeFile(program.file(QStringLiteral("result_blank.htm")), kBlank);
        run.setPause([this](int seconds) {
            display.pause(seconds);
            if (onPause)
                onPause();
        });
    }
    QString file(const QString& name) const { return program.file(name); }
    QStringList shownOf(const QString& kind) const { return ui.texts(kind); }
};

QStringList statusPausing(const QString& text, int seconds) {
    return {QStringLiteral("status ") + text, QStringLiteral("pause ") + QString::number(seconds)};
}

// The statuses of a run up to its first server.
QStringList opening() {
    return QStringList{QStringLiteral("disabled"), QStringLiteral("matches 0")} +
           statusPausing(QStringLiteral("Getting server list from main server..."), 2) +
           statusPausing(QStringLiteral("Server list successfully downloaded..."), 2) +
           statusPausing(QStringLiteral("Reading IP addresses from main server list..."), 2) +
           statusPausing(QStringLiteral("Initializing search..."), 2);
}

QStringList fetched(const QString& address, bool success) {
    const QString downloading = u"Downloading file list from "_s + address + u"..."_s;
    return statusPausing(downloading, 1) + statusPausing(downloading, 1) +
           statusPausing(address + (success ? u"...successful."_s : u"...unsuccessful."_s), 1);
}

QStringList closing(const QString& text, int matches) {
    return statusPausing(u"Performing search for "_s + text + u"..."_s, 1) +
           QStringList{QStringLiteral("status Done"),
                       QStringLiteral("matches ") + QString::number(matches),
                       QStringLiteral("pause 1"), QStringLiteral("status Ready"),
                       QStringLiteral("enabled")};
}

// Asks the directory to list the server on the port, as "Add Me To Server List" does.
bool listServer(const DirectoryProcess& directory, quint16 port) {
    TempFolder scratch;
    return DownloadUrlToFile(
        QStringLiteral("http://127.0.0.1:%1/add.htm?port=%2").arg(directory.port()).arg(port),
        scratch.file(QStringLiteral("answer.htm")));
}

QByteArray listLine(const QString& address) {
    const QByteArray server = "http://" + address.toUtf8();
    return "<p class=MsoNormal><a href=" + server + '>' + server + "</a></p>";
}

QByteArray filesLine(const QString& address, const QByteArray& name) {
    const QByteArray server = "http://" + address.toUtf8() + '/';
    return "<p class=MsoNormal><a href=" + server + name + '>' + server + name + "</a></p>";
}

QString loopback(quint16 port) {
    return QStringLiteral("127.0.0.1:") + QString::number(port);
}

// The program folder's files that the process holds open.
QStringList openFilesUnder(const QString& folder) {
    QStringList open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList names = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString target = QFile::symLinkTarget(fds.filePath(name));
        if (target.startsWith(folder))
            open << target;
    }
    return open;
}
} // namespace

class TestSearchRun : public QObject {
    Q_OBJECT
private slots:
    void runOverThreeListedServers() {
        TempFolder directoryData;
        DirectoryProcess directory(directoryData.path(), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("300"));
        QVERIFY(directory.start());

        serving::Server offering;
        offering.add(QStringLiteral("REPORT 2023.PDF"), "a");
        offering.add(QStringLiteral("PHOTO.JPG"), "b");
        offering.add(QStringLiteral("Old Report.txt"), "c");
        const QString a = loopback(offering.port);
        HttpFixtureServer failing;
        const QString b = failing.address();
        failing.setBody(QStringLiteral("/files.htm"), page({filesLine(b, "REPORT.ZIP")}));
        auto refusing = std::make_unique<serving::Server>();
        refusing->add(QStringLiteral("REPORT.DOC"), "d");
        const QString c = loopback(refusing->port);
        QVERIFY(listServer(directory, offering.port));
        QVERIFY(listServer(directory, failing.port()));
        QVERIFY(listServer(directory, refusing->port));
        // Once listed: one files.htm grows beyond any list, one server stops taking connections.
        failing.setBody(QStringLiteral("/files.htm"),
                        QByteArray(ServerListClient::MaxListBytes + 1, 'x'));
        refusing.reset();

        Tool tool;
        tool.run.setSearchServerAddress(loopback(directory.port()));
        writeFile(tool.file(QStringLiteral("result.htm")), "an older result");
        writeFile(ServerCacheFile(tool.program.path(), b), "kept: not fetched by this run");
        writeFile(ServerCacheFile(tool.program.path(), c), "kept: not fetched by this run");
        QMap<QString, QByteArray> before = snapshot(tool.program.path());

        tool.run.Search(QStringLiteral("report"));

        const QString downloadingC = u"Downloading file list from "_s + c + u"..."_s;
        QCOMPARE(tool.display.log,
                 opening() + fetched(a, true) + fetched(b, false) + statusPausing(downloadingC, 1) +
                     statusPausing(u"Could not connect to "_s + c + u" bypassing..."_s, 1) +
                     closing(QStringLiteral("report"), 2));

        // Both hits of the one server reached, in the order of its files.htm, rebuilt.
        const QByteArray offered = readFileBytes(offering.share.file(QStringLiteral("files.htm")));
        QByteArray first = hit(a, "REPORT%202023.PDF", "REPORT 2023.PDF");
        QByteArray second = hit(a, "OLD%20REPORT.TXT", "OLD REPORT.TXT");
        QVERIFY(offered.contains("/OLD%20REPORT.TXT>") && offered.contains("/REPORT%202023.PDF>"));
        if (offered.indexOf("/OLD%20REPORT.TXT>") < offered.indexOf("/REPORT%202023.PDF>"))
            std::swap(first, second);
        QCOMPARE(readFileBytes(tool.file(QStringLiteral("result.htm"))),
                 kBlank + first + second + kClosing);
        QCOMPARE(tool.run.matchCount(), 2);
        QCOMPARE(tool.shownOf(QStringLiteral("open")),
                 QStringList{tool.file(QStringLiteral("result.htm"))});
        QVERIFY(tool.ui.messages().isEmpty());

        // Only the new result and the removed lists differ; lists this run did not fetch stay.
        before[QStringLiteral("result.htm")] = readFileBytes(tool.file(u"result.htm"_s));
        QCOMPARE(snapshot(tool.program.path()), before);
        QCOMPARE(tool.run.serverAddresses().count(QString()), SearchRun::SlotCount - 1);
        QCOMPARE(tool.run.serverAddresses().at(1), a);
    }

    void serverWithoutItsFileListKeepsTheEarlierCopy() {
        TempFolder directoryData;
        DirectoryProcess directory(directoryData.path(), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("300"));
        QVERIFY(directory.start());
        serving::Server peer;
        peer.add(QStringLiteral("REPORT.ZIP"), "a");
        QVERIFY(listServer(directory, peer.port));
        // Once listed, its files.htm drops out of its page store: it answers 404.
        QFile::remove(peer.share.file(QStringLiteral("files.htm")));
        peer.reload(); // the page store is read before files.htm is written again
        QCOMPARE(parseReply(rawExchange(peer.port, "GET /files.htm HTTP/1.1\r\n\r\n")).status, 404);

        Tool tool;
        tool.run.setSearchServerAddress(loopback(directory.port()));
        const QString a = loopback(peer.port);
        const QByteArray earlier = page({filesLine(a, "REPORT.ZIP")});
        writeFile(ServerCacheFile(tool.program.path(), a), earlier);
        tool.run.Search(QStringLiteral("report"));
        QCOMPARE(tool.display.log,
                 opening() + fetched(a, false) + closing(QStringLiteral("report"), 0));
        QCOMPARE(readFileBytes(ServerCacheFile(tool.program.path(), a)), earlier);
    }

    void takesAtMost199ServersAndOnlyTheNewList() {
        serving::Server everywhere; // listens on every address: 127.0.0.x all reach it
        everywhere.add(QStringLiteral("SHARED.ZIP"), "shared");
        const QString port = QString::number(everywhere.port);
        auto at = [&port](int i) -> QString {
            return QStringLiteral("127.0.%1.%2:").arg(i / 200).arg(i % 200 + 1) + port;
        };
        QList<QByteArray> lines{"<p class=MsoNormal><a href=http://../x>http://../x</a></p>"};
        for (int i = 0; i < 300; ++i)
            lines << "<P Class=MsoNormal><A HREF=http://" + at(i).toUtf8() + '>' + "</a></p>";
        HttpFixtureServer directory;
        directory.setBody(QStringLiteral("/list.htm"), page(lines));

        Tool tool;
        tool.run.setSearchServerAddress(directory.address());
        tool.run.Search(QStringLiteral("shared"));

        QStringList taken = tool.run.serverAddresses();
        QCOMPARE(taken.size(), SearchRun::SlotCount);
        QCOMPARE(taken.first(), QString());
        QCOMPARE(taken.at(1), at(0));
        QCOMPARE(taken.at(199), at(198));
        QCOMPARE(taken.last(), QString());
        QCOMPARE(tool.run.matchCount(), 199);
        const QByteArray result = readFileBytes(tool.file(QStringLiteral("result.htm")));
        QVERIFY(result.startsWith(QByteArray(kBlank + hit(at(0), "SHARED.ZIP", "SHARED.ZIP"))));
        QVERIFY(result.endsWith(QByteArray(hit(at(198), "SHARED.ZIP", "SHARED.ZIP") + kClosing)));
        // The 199 lists and list.dat are gone again.
        QStringList left = snapshot(tool.program.path()).keys();
        QStringList shipped = snapshot(TempProgramFolder().path()).keys();
        shipped << QStringLiteral("result.htm") << QStringLiteral("result_blank.htm");
        shipped.removeDuplicates();
        shipped.sort();
        QCOMPARE(left, shipped);

        // A shorter list: only its servers are searched.
        directory.setBody(QStringLiteral("/list.htm"), page({listLine(at(6)), listLine(at(2))}));
        tool.display.log.clear();
        tool.run.Search(QStringLiteral("shared"));
        QCOMPARE(tool.display.log, opening() + fetched(at(6), true) + fetched(at(2), true) +
                                       closing(QStringLiteral("shared"), 2));
        QCOMPARE(readFileBytes(tool.file(QStringLiteral("result.htm"))),
                 kBlank + hit(at(6), "SHARED.ZIP", "SHARED.ZIP") +
                     hit(at(2), "SHARED.ZIP", "SHARED.ZIP") + kClosing);
    }

    void searchTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("hits"); // names of the files found, in page order
        QTest::newRow("lower case finds capitals") << u"song"_s << QStringList{u"MY SONG.MP3"_s};
        QTest::newRow("http in every entry")
            << u"http"_s << QStringList{u"MY SONG.MP3"_s, u"REPORT.PDF"_s};
        // The entry marker itself holds a blank.
        QTest::newRow("one blank") << u" "_s << QStringList{u"MY SONG.MP3"_s, u"REPORT.PDF"_s};
        QTest::newRow("the link is searched too") << u"%20"_s << QStringList{u"MY SONG.MP3"_s};
        QTest::newRow("nothing found") << "zzz" << QStringList{};
    }
    void searchTexts() {
        QFETCH(QString, text);
        QFETCH(QStringList, hits);
        HttpFixtureServer server; // the directory and the one server it lists
        const QString address = server.address();
        server.setBody(QStringLiteral("/list.htm"), page({listLine(address)}));
        server.setBody(QStringLiteral("/files.htm"),
                       page({filesLine(address, "MY%20SONG.MP3")
                                 .replace("/MY%20SONG.MP3</a>", "/MY SONG.MP3</a>"),
                             "<p>http://" + address.toUtf8() + "/NOTES.TXT</p>",
                             "<P CLASS=MSONORMAL><A HREF=http://" + address.toUtf8() +
                                 "/UPPER.ZIP>UPPER.ZIP</A></P>",
                             filesLine(address, "REPORT.PDF")}));

        Tool tool;
        tool.run.setSearchServerAddress(address);
        tool.run.Search(text);

        QByteArray expected = kBlank;
        for (const QString& name : hits)
            expected += hit(address, QUrl::toPercentEncoding(name), name.toUtf8());
        QCOMPARE(readFileBytes(tool.file(QStringLiteral("result.htm"))), expected + kClosing);
        QCOMPARE(tool.display.log, opening() + fetched(address, true) + closing(text, hits.size()));
        // The browser only when something was found.
        QCOMPARE(tool.shownOf(QStringLiteral("open")),
                 hits.isEmpty() ? QStringList{}
                                : QStringList{tool.file(QStringLiteral("result.htm"))});
    }

    void emptyTextOnlySaysSo() {
        HttpFixtureServer directory;
        Tool tool;
        tool.run.setSearchServerAddress(directory.address());
        tool.run.Search(QString());
        QCOMPARE(tool.ui.messages(),
                 QStringList{QStringLiteral("You must enter a search string.")});
        QCOMPARE(tool.display.log,
                 QStringList({u"disabled"_s, u"matches 0"_s, u"matches 0"_s, u"enabled"_s}));
        QVERIFY(directory.requests().isEmpty());
        QVERIFY(!QFile::exists(tool.file(QStringLiteral("result.htm"))));
    }

    void hostilePagesStayPlainText() {
        HttpFixtureServer server;
        const QString address = server.address();
        server.setBody(
            QStringLiteral("/list.htm"),
            page({listLine(QStringLiteral("../../etc/passwd")), listLine(u".."_s),
                  listLine(QStringLiteral("evil.lan/x")), listLine(u"a b"_s), listLine(address)}));
        server.setBody(
            QStringLiteral("/files.htm"),
            page({"<p class=MsoNormal><a href=http://x/<script>alert(1)</script>>x</a></p>",
                  "<p class=MsoNormal><a href=http://x/A.ZIP onclick=alert(1)>A.ZIP</a></p>",
                  "<p class=MsoNormal><a href=http://x/%3Cb%3E%26.ZIP>x</a></p>",
                  "<p class=MsoNormal><a href=http://elsewhere.example/B.ZIP>B.ZIP</a></p>",
                  // NUL, CR LF, a tab and a right-to-left override, encoded and raw.
                  "<p class=MsoNormal><a href=http://x/C%00T%0D%0AR%09L%E2%80%AE.ZIP>x</a></p>",
                  QByteArray("<p class=MsoNormal><a href=http://x/R\0A\nW.ZIP>x</a></p>", 55)}));

        Tool tool;
        tool.run.setSearchServerAddress(address);
        tool.run.Search(QStringLiteral("<"));

        // Unsafe addresses took no slot and were never asked; each hit links to its server.
        QCOMPARE(server.requests(), QStringList({u"/list.htm"_s, u"/files.htm"_s}));
        QCOMPARE(tool.run.serverAddresses().at(1), address);
        QCOMPARE(tool.run.serverAddresses().at(2), QString());
        QCOMPARE(readFileBytes(tool.file(QStringLiteral("result.htm"))),
                 kBlank + hit(address, "%3Cscript", "&lt;script") +
                     hit(address, "A.ZIP%20onclick%3Dalert%281%29", "A.ZIP onclick=alert(1)") +
                     hit(address, "%3Cb%3E%26.ZIP", "&lt;b&gt;&amp;.ZIP") +
                     hit(address, "B.ZIP", "B.ZIP") + hit(address, "CTRL.ZIP", "CTRL.ZIP") +
                     hit(address, "RAW.ZIP", "RAW.ZIP") + kClosing);
        QCOMPARE(tool.run.matchCount(), 6);
    }

    // A list line without its tag end is passed over; the servers after it are searched.
    void malformedListLineIsSkipped() {
        HttpFixtureServer server;
        const QString address = server.address();
        server.setBody(QStringLiteral("/list.htm"),
                       page({"<p class=MsoNormal><a href=http://10.0.0.1", listLine(address)}));
        server.setBody(QStringLiteral("/files.htm"), page({filesLine(address, "A.ZIP")}));

        Tool tool;
        tool.run.setSearchServerAddress(address);
        tool.run.Search(QStringLiteral("a.zip"));

        QCOMPARE(tool.run.serverAddresses().at(1), address);
        QCOMPARE(tool.run.matchCount(), 1);
        QCOMPARE(readFileBytes(tool.file(QStringLiteral("result.htm"))),
                 kBlank + hit(address, "A.ZIP", "A.ZIP") + kClosing);
        QCOMPARE(tool.display.log,
                 opening() + fetched(address, true) + closing(QStringLiteral("a.zip"), 1));
    }

    // An entry line over 64 KiB is passed over unread (a page's lines cannot make a search's
    // memory grow); the lines after it are searched.
    void overlongLineIsPassedOver() {
        HttpFixtureServer server;
        const QString address = server.address();
        server.setBody(QStringLiteral("/list.htm"), page({listLine(address)}));
        const QByteArray longName = QByteArray(MaxEntryLineBytes, 'L') + ".ZIP";
        server.setBody(QStringLiteral("/files.htm"),
                       page({filesLine(address, longName), filesLine(address, "SHORT.ZIP")}));

        Tool tool;
        tool.run.setSearchServerAddress(address);
        tool.run.Search(QStringLiteral(".zip"));

        QCOMPARE(tool.run.matchCount(), 1);
        QCOMPARE(readFileBytes(tool.file(QStringLiteral("result.htm"))),
                 kBlank + hit(address, "SHORT.ZIP", "SHORT.ZIP") + kClosing);
    }

    void failedRuns_data() {
        QTest::addColumn<QByteArray>("list"); // empty: no list page at all
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<QString>("lastStatus"); // %1: the listed server
        QTest::addColumn<QStringList>("listsLeft");
        const QString unsuccessful =
            u"Server list retrieval unsuccessful...please check the IP and try again later."_s;
        QTest::newRow("no list page") << QByteArray() << true << unsuccessful << QStringList{};
        QTest::newRow("list page over 32 MiB")
            << QByteArray(ServerListClient::MaxListBytes + 1, ' ') << true << unsuccessful
            << QStringList{};
        QTest::newRow("no result template") << QByteArray("listed") << false << "%1...successful."
                                            << QStringList{u"list.dat"_s, u"servers/%1.dat"_s};
    }
    void failedRuns() {
        QFETCH(QByteArray, list);
        QFETCH(bool, withTemplate);
        QFETCH(QString, lastStatus);
        QFETCH(QStringList, listsLeft);
        HttpFixtureServer server;
        const QString address = server.address();
        if (list == "listed")
            list = page({listLine(address)});
        if (!list.isEmpty())
            server.setBody(QStringLiteral("/list.htm"), list);
        server.setBody(QStringLiteral("/files.htm"), page({filesLine(address, "A.ZIP")}));

        Tool tool;
        if (!withTemplate)
            QFile::remove(tool.file(QStringLiteral("result_blank.htm")));
        const QMap<QString, QByteArray> before = snapshot(tool.program.path());
        tool.run.setSearchServerAddress(address);
        tool.run.Search(QStringLiteral("a"));

        QCOMPARE(tool.display.status, QString(lastStatus).replace(u"%1"_s, address));
        QCOMPARE(tool.display.log.last(), QStringLiteral("enabled"));
        QCOMPARE(tool.display.log.filter(QStringLiteral("matches")), QStringList{u"matches 0"_s});
        QCOMPARE(tool.run.matchCount(), 0);
        QVERIFY(tool.ui.shown().isEmpty());
        // No result page; the fetched lists stay where they are.
        QStringList added = snapshot(tool.program.path()).keys();
        for (const QString& name : before.keys())
            added.removeOne(name);
        for (QString& name : listsLeft)
            name.replace(u"%1"_s, address);
        listsLeft.sort();
        QCOMPARE(added, listsLeft);
    }

    void stoppingLeavesNoFileOpen() {
        HttpFixtureServer server;
        const QString address = server.address();
        server.setBody(QStringLiteral("/list.htm"), page({listLine(address)}));
        server.setBody(QStringLiteral("/files.htm"), page({filesLine(address, "A.ZIP")}));
        Tool tool;
        tool.run.setSearchServerAddress(address);
        // The window closes while result.htm is open for writing.
        QStringList openMeanwhile;
        tool.onPause = [&] {
            if (tool.display.status.startsWith(QStringLiteral("Performing search"))) {
                openMeanwhile = openFilesUnder(tool.program.path());
                tool.run.stop();
            }
        };
        tool.run.Search(QStringLiteral("a"));

        // result.htm's temporary file, which takes the page's name only once complete.
        QCOMPARE(openMeanwhile.size(), 1);
        QCOMPARE(openFilesUnder(tool.program.path()), QStringList{});
        QVERIFY(!QFile::exists(tool.file(QStringLiteral("result.htm"))));
        QCOMPARE(QDir(tool.program.path()).entryList({QStringLiteral("result.htm*")}),
                 QStringList{});
        QCOMPARE(tool.display.status, QStringLiteral("Performing search for a..."));
        QCOMPARE(tool.run.matchCount(), 0);
        QVERIFY(tool.ui.shown().isEmpty());
    }
};

TAVLO_TEST_MAIN_CORE(TestSearchRun)
#include "test_search_run.moc"
