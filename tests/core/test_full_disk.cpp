// A full share disk, for real: a small tmpfs mounted over the share folder in a mount namespace
// of the test's own. Generated pages are written whole or not at all, and every upload gets its
// answer.
#include "ActivityReport.h"
#include "BanList.h"
#include "EntryLines.h"
#include "PrivateNetwork.h"
#include "RawClient.h"
#include "SearchDisplay.h"
#include "SearchRun.h"
#include "ServingFixture.h"
#include "SiteContent.h"
#include "UploadReceiver.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <stdexcept>

using namespace serving;

namespace {
QString g_noMounts; // why this process cannot mount, empty when it can

constexpr qint64 kBlock = 4096; // what tmpfs counts in

// A tmpfs mounted over a folder for as long as it lives.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tavlo-test", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    qint64 available() const {
        struct statvfs info {};
        if (::statvfs(folder_.constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }
    // A hidden file (no name the share offers) takes all but `left` bytes.
    bool fill(qint64 left) {
        QFile filler(QFile::decodeName(folder_) + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::Append))
            return false;
        const QByteArray block(kBlock, 'f');
        while (available() > left && filler.write(block) == block.size() && filler.flush()) {
        }
        return available() == left;
    }
    void empty() { QFile::remove(QFile::decodeName(folder_) + QStringLiteral("/.filler")); }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// A comment line that makes a page built from its template `bytes` longer by exactly `size`.
QByteArray paddingLine(qint64 size) {
    return "<!--" + QByteArray(size - 9, 'x') + "-->\r\n";
}
// How much to add to a page of `size` bytes so it ends exactly at a block's end (at least room
// for a comment line).
qint64 toBlockEnd(qint64 size) {
    qint64 pad = kBlock - size % kBlock;
    return pad < 9 ? pad + kBlock : pad;
}

int curlStatus(const QStringList& args) {
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    const ToolRun run = runTool(curl, QStringList{QStringLiteral("-sS"), QStringLiteral("-o"),
                                                  QStringLiteral("/dev/null"), QStringLiteral("-w"),
                                                  QStringLiteral("%{http_code}")} +
                                          args);
    return run.finished ? run.out.toInt() : -1;
}

// The test server with its share folder on a 512 KiB disk: index.htm, files_blank.htm and one
// offered file, files.htm ending exactly at a block's end, so one more entry line needs one
// more block.
struct FullDiskServer : Server {
    SmallDisk disk{share.path(), 128 * kBlock};
    QByteArray blank;

    FullDiskServer() {
        engine->uploadPolicy().setUploadingAllowed(true);
        if (!disk.mounted())
            return;
        share.write(QStringLiteral("index.htm"), page("Home"));
        share.write(QStringLiteral("a.txt"), "first");
        blank = readFileBytes(program.file(QStringLiteral("files_blank.htm")));
        share.write(QStringLiteral("files_blank.htm"), blank);
        reload();
        reload(); // files.htm itself is now an entry of the folder
        const qint64 pad = toBlockEnd(filesPage().size());
        const qsizetype firstLineEnd = blank.indexOf("\r\n") + 2;
        blank.insert(firstLineEnd, paddingLine(pad));
        share.write(QStringLiteral("files_blank.htm"), blank);
        reload();
    }
    int notWrittenLines() const {
        return int(activity.allText().count(QLatin1String(ActivityTexts::PageNotWritten)));
    }
    QString putUrl(const QString& name) const { return url(QStringLiteral("upload/") + name); }
};
} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!g_noMounts.isEmpty())
            QSKIP(qPrintable(g_noMounts));
        if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            QSKIP("curl is not installed");
    }

    // An empty file asks for no bytes, but its name and the rebuilt files.htm do: on a disk
    // with nothing free it is refused, with an answer, and files.htm stays whole.
    void emptyPutOnAFullDiskIsAnswered() {
        FullDiskServer server;
        QVERIFY(server.disk.mounted());
        QCOMPARE(server.filesPage().size() % kBlock, 0);
        const QByteArray before = server.filesPage();
        QVERIFY(server.disk.fill(0));
        TempFolder source;
        const QString empty = source.write(QStringLiteral("empty"), QByteArray());
        QCOMPARE(
            curlStatus({QStringLiteral("-T"), empty, server.putUrl(QStringLiteral("empty.txt"))}),
            507);
        QCOMPARE(server.filesPage(), before);
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("empty.txt"))));
    }

    // A file that fits where its entry in files.htm does not: the file is received and
    // answered, files.htm stays the whole page before it (also as served), and the pane says
    // so once, however many rebuilds fail, until the page is written again.
    void rebuildThatCannotBeWrittenKeepsThePageBefore() {
        FullDiskServer server;
        QVERIFY(server.disk.mounted());
        const QByteArray before = server.filesPage();
        QVERIFY(server.disk.fill(kBlock));
        TempFolder source;
        const QString one = source.write(QStringLiteral("one"), "1");
        QCOMPARE(curlStatus({QStringLiteral("-T"), one, server.putUrl(QStringLiteral("one.txt"))}),
                 201);
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("one.txt"))), QByteArray("1"));
        QCOMPARE(server.filesPage(), before);
        const QByteArray served = rawExchange(server.port, "GET /files.htm HTTP/1.1\r\n\r\n");
        QVERIFY(served.startsWith("HTTP/1.1 200"));
        QVERIFY(
            served.contains(FilesEntryLine(QStringLiteral("127.0.0.1"), QStringLiteral("A.TXT"))));
        QVERIFY(served.trimmed().endsWith("</html>"));
        QVERIFY(rawExchange(server.port, "GET /one.txt HTTP/1.1\r\n\r\n").endsWith("\r\n\r\n1"));
        QCOMPARE(server.notWrittenLines(), 1);
        QVERIFY(server.serverLog().contains(ActivityTexts::PageNotWritten));

        // A peer's empty file on the disk now full: received, and the page still as before.
        RawClient peer(server.port,
                       {RawClient::send("UPLOAD FILE||two.txt||"),
                        RawClient::expect(UploadReceiver::Begin),
                        RawClient::send(UploadReceiver::Terminator)},
                       5000);
        QCOMPARE(peer.waitForReply(), QByteArray(UploadReceiver::Begin));
        QTRY_VERIFY(QFile::exists(server.share.file(QStringLiteral("two.txt"))));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(2));
        server.reload();
        QCOMPARE(server.filesPage(), before);
        QCOMPARE(server.notWrittenLines(), 1);

        // Room again: the next rebuild writes the page with both files.
        server.disk.empty();
        server.reload();
        const QByteArray after = server.filesPage();
        QVERIFY(
            after.contains(FilesEntryLine(QStringLiteral("127.0.0.1"), QStringLiteral("ONE.TXT"))));
        QVERIFY(
            after.contains(FilesEntryLine(QStringLiteral("127.0.0.1"), QStringLiteral("TWO.TXT"))));
        QVERIFY(after.endsWith("</html>\r\n\r\n"));
        QCOMPARE(server.notWrittenLines(), 1);
    }

    // index.htm rewritten with the address on a full disk: the rewrite fails to its caller and
    // the page stays as it was.
    void indexRewriteOnAFullDiskKeepsThePage() {
        FullDiskServer server;
        QVERIFY(server.disk.mounted());
        SiteContent& site = server.parts->content;
        site.UpdateIndexIP();
        // Each rewrite adds one empty line: pad it so the next one needs one more block.
        const QString index = server.share.file(QStringLiteral("index.htm"));
        QByteArray page = readFileBytes(index);
        page.prepend(paddingLine(toBlockEnd(page.size() + 2)));
        server.share.write(QStringLiteral("index.htm"), page);
        site.UpdateIndexIP();
        const QByteArray before = readFileBytes(index);
        QCOMPARE(before.size() % kBlock, 0);
        QVERIFY(server.disk.fill(0));
        // A new address changes the links near the top, so a cut page would differ from it.
        server.engine->share().setLocalIP(QStringLiteral("192.168.100.200"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, site.UpdateIndexIP());
        QCOMPARE(readFileBytes(index), before);
    }

    // banlist.dat saved on a full disk: the save fails and the list before stays, rather than
    // a cut or empty file that would let the banned addresses in again.
    void banListOnAFullDiskKeepsTheOneBefore() {
        TempFolder folder;
        SmallDisk disk(folder.path(), 16 * kBlock);
        QVERIFY(disk.mounted());
        const QString path = folder.file(QStringLiteral("banlist.dat"));
        QVERIFY(BanList::save(path, {QStringLiteral("10.0.0.1")}));
        QVERIFY(disk.fill(0));
        QVERIFY(!BanList::save(path, {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")}));
        QCOMPARE(readFileBytes(path), QByteArray("10.0.0.1\r\n"));
    }

    // The search tool's result page on a full disk: the run fails and the result before stays
    // whole, rather than a cut page for the browser.
    void searchResultOnAFullDiskKeepsTheOneBefore() {
        struct NoDisplay : SearchDisplay {
            void setStatus(const QString&) override {}
            void setMatches(const QString&) override {}
            void setSearchEnabled(bool) override {}
        } display;
        TempProgramFolder program;
        ScriptedInteraction ui;
        SmallDisk disk(program.path(), 16 * kBlock);
        QVERIFY(disk.mounted());
        // A template of one block: the page it begins needs a second one.
        QByteArray blank = "<html>\r\n<body>\r\n<div class=Section1>\r\n";
        blank.insert(8, paddingLine(kBlock - blank.size()));
        QCOMPARE(blank.size(), kBlock);
        const QByteArray older = "<html><body>the result before</body></html>\r\n";
        QFile::remove(program.file(QStringLiteral("result_blank.htm")));
        TempFolder scratch;
        QFile::copy(scratch.write(QStringLiteral("blank"), blank),
                    program.file(QStringLiteral("result_blank.htm")));
        QFile::copy(scratch.write(QStringLiteral("older"), older),
                    program.file(QStringLiteral("result.htm")));
        QVERIFY(disk.fill(0));
        SearchRun run(program.path(), ui, display);
        run.setSearchServerAddress(QString()); // no directory; no server on this network
        run.setPause([](int) {});
        run.Search(QStringLiteral("a"));
        QCOMPARE(readFileBytes(program.file(QStringLiteral("result.htm"))), older);
        QVERIFY(ui.shown().isEmpty());
    }
};

int main(int argc, char** argv) {
    // First, while the process has one thread.
    g_noMounts = EnterPrivateMounts();
    useTemporarySettingsStore();
    QCoreApplication app(argc, argv);
    TestFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_full_disk.moc"
