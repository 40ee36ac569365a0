// The catalogue: which entries are offered, the file-type table and filetypes.dat, and the
// files.htm each load leaves.
#include "Catalogue.h"
#include "ContentFixtures.h"
#include "FileTypes.h"
#include "FolderListing.h"
#include "TestEnvironment.h"

#include <QTest>

#include <stdexcept>

using namespace fixture;

namespace {
QStringList rowsOf(const FileTypes& types) {
    QStringList rows;
    for (int i = 1; i <= FileTypes::RowCount; ++i)
        if (!types.row(i).extension.isEmpty())
            rows << types.row(i).extension + types.row(i).flag;
    return rows;
}
// Rows "T0" .. "T<n-1>", all shown, as filetypes.dat lines and as rowsOf() gives them.
QStringList typeRows(int n) {
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("T") + QString::number(i) + QLatin1Char('0');
    return rows;
}
QByteArray typesFile(int n) {
    return (typeRows(n).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
QByteArray hundredTypes() {
    return typesFile(FileTypes::RowCount);
}
} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void init() { types_.clear(); }

    // Entries stand after the anchor in the reverse of listing order, with names as offered
    // (upper case; in the link a blank is percent-encoded), and the page ends with an empty
    // line.
    void filesPageEntriesAndOrder() {
        TempFolder share;
        populate(share,
                 {QStringLiteral("b.mp3"), QStringLiteral("A.ZIP"), QStringLiteral("my song.mp3")});
        Catalogue files(QStringLiteral("10.0.0.5"));
        files.Load(share.path(), types_);
        QCOMPARE(files.Files(),
                 (QStringList{QStringLiteral("A.ZIP"), QStringLiteral("B.MP3"),
                              QStringLiteral("FILES_BLANK.HTM"), QStringLiteral("MY SONG.MP3")}));
        QCOMPARE(readFileBytes(share.file(QStringLiteral("files.htm"))),
                 filesPage({"<p class=MsoNormal><a href=http://10.0.0.5/MY%20SONG.MP3>"
                            "http://10.0.0.5/MY SONG.MP3</a></p>",
                            entry("10.0.0.5", "FILES_BLANK.HTM"), entry("10.0.0.5", "B.MP3"),
                            entry("10.0.0.5", "A.ZIP")}));
    }

    void offeredNames_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("dot names, names without a dot")
            << QStringList{QStringLiteral(".hidden.mp3"), QStringLiteral("README"),
                           QStringLiteral("x.txt")}
            << QStringList{QStringLiteral("FILES_BLANK.HTM"), QStringLiteral("X.TXT")};
        QTest::newRow("sub-folders with and without a dot")
            << QStringList{QStringLiteral("album.d/"), QStringLiteral("plain/"),
                           QStringLiteral(".git/")}
            << QStringList{QStringLiteral("ALBUM.D"), QStringLiteral("FILES_BLANK.HTM")};
        QTest::newRow("names that break an entry line")
            << QStringList{QStringLiteral("a<b.txt"),    QStringLiteral("a>b.txt"),
                           QStringLiteral("q\"x.txt"),   QStringLiteral("p|x.txt"),
                           QStringLiteral("tab\tx.txt"), QStringLiteral("ok.txt")}
            << QStringList{QStringLiteral("FILES_BLANK.HTM"), QStringLiteral("OK.TXT")};
        QTest::newRow("control and format characters")
            << QStringList{QString::fromUtf8("next\u0085line.txt"),
                           QString::fromUtf8("evil\u202Etxt.exe"),
                           QString::fromUtf8("zero\u200Bwidth.txt"),
                           QStringLiteral("back\\slash.txt"), QStringLiteral("ok.txt")}
            << QStringList{QStringLiteral("FILES_BLANK.HTM"), QStringLiteral("OK.TXT")};
        QTest::newRow("multi-byte names")
            << QStringList{QStringLiteral("café.mp3")}
            << QStringList{QStringLiteral("CAFÉ.MP3"), QStringLiteral("FILES_BLANK.HTM")};
    }
    void offeredNames() {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, offered);
        TempFolder share;
        populate(share, entries);
        Catalogue files(QStringLiteral("h"));
        files.Load(share.path(), types_);
        QCOMPARE(files.Files(), offered);
    }

    void lookupsInAnyCaseGiveTheDiskName_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("diskName");
        QTest::newRow("lower") << QStringLiteral("song.mp3") << QStringLiteral("Song.Mp3");
        QTest::newRow("upper") << QStringLiteral("SONG.MP3") << QStringLiteral("Song.Mp3");
        QTest::newRow("utf-8 as offered")
            << QStringLiteral("CAFÉ.MP3") << QStringLiteral("café.mp3");
        QTest::newRow("utf-8 as on disk")
            << QStringLiteral("café.mp3") << QStringLiteral("café.mp3");
        QTest::newRow("folder part") << QStringLiteral("sub/song.mp3") << QString();
        QTest::newRow("not there") << QStringLiteral("other.mp3") << QString();
    }
    void lookupsInAnyCaseGiveTheDiskName() {
        QFETCH(QString, asked);
        QFETCH(QString, diskName);
        TempFolder share;
        populate(share, {QStringLiteral("Song.Mp3"), QStringLiteral("café.mp3")});
        Catalogue files(QStringLiteral("h"));
        files.Load(share.path(), types_);
        QCOMPARE(files.FileExists(asked), !diskName.isEmpty());
        QCOMPARE(files.DiskName(asked), diskName);
    }

    // filetypes.dat -> table -> catalogue -> files.htm -> FileExists.
    void hiddenTypesEndToEnd() {
        TempFolder program;
        program.write(QStringLiteral("filetypes.dat"), "MP31\r\nzip0\r\n");
        types_.load(program.file(QStringLiteral("filetypes.dat")));
        TempFolder share;
        populate(share,
                 {QStringLiteral("a.zip"), QStringLiteral("b.mp3"), QStringLiteral("c.ogg")});
        Catalogue files(QStringLiteral("10.0.0.5"));
        files.Load(share.path(), types_);

        QCOMPARE(files.Files(), (QStringList{QStringLiteral("A.ZIP"), QStringLiteral("C.OGG"),
                                             QStringLiteral("FILES_BLANK.HTM")}));
        QVERIFY(!files.FileExists(QStringLiteral("b.mp3")));
        QVERIFY(files.FileExists(QStringLiteral("A.zip")));
        const QByteArray page = readFileBytes(share.file(QStringLiteral("files.htm")));
        QVERIFY(!page.contains("B.MP3"));
        QCOMPARE(page, filesPage({entry("10.0.0.5", "FILES_BLANK.HTM"), entry("10.0.0.5", "C.OGG"),
                                  entry("10.0.0.5", "A.ZIP")}));
        // New types met on the way were registered, shown, after the loaded ones.
        QCOMPARE(rowsOf(types_), (QStringList{QStringLiteral("MP31"), QStringLiteral("zip0"),
                                              QStringLiteral("OGG0"), QStringLiteral("HTM0")}));
    }

    void nothingOfferedLeavesTheBlankPage_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("typesFile");
        QTest::newRow("empty folder") << QStringList{} << QByteArray();
        QTest::newRow("only hidden types")
            << QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}
            << QByteArray("MP31\r\nHTM1\r\n");
    }
    void nothingOfferedLeavesTheBlankPage() {
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, typesFile);
        TempFolder program;
        program.write(QStringLiteral("filetypes.dat"), typesFile);
        types_.load(program.file(QStringLiteral("filetypes.dat")));
        TempFolder share;
        populate(share, entries);
        share.write(QStringLiteral("files.htm"), "stale");
        if (entries.isEmpty()) // the template itself would be offered
            types_.row(1) = FileTypes::Row{QStringLiteral("HTM"), FileTypes::Hidden};
        Catalogue files(QStringLiteral("h"));
        files.Load(share.path(), types_);
        QVERIFY(files.Files().isEmpty());
        QCOMPARE(readFileBytes(share.file(QStringLiteral("files.htm"))), kBlankPage);
    }

    void templateWithoutAnchorFails() {
        TempFolder share;
        populate(share, {QStringLiteral("a.zip")}, "<html>\r\n<DIV class=Section1>\r\n</html>\r\n");
        Catalogue files(QStringLiteral("h"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, files.Load(share.path(), types_));
    }

    void typeRegistration_data() {
        QTest::addColumn<QByteArray>("typesFile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("new type: first free row, shown")
            << QByteArray("ZIP0\r\n") << QStringLiteral("SONG.MP3") << true
            << QStringList{QStringLiteral("ZIP0"), QStringLiteral("MP30")};
        QTest::newRow("hidden type") << QByteArray("MP31\r\n") << QStringLiteral("A.B.MP3") << false
                                     << QStringList{QStringLiteral("MP31")};
        QTest::newRow("any flag but 0 hides") << QByteArray("MP3x\r\n") << QStringLiteral("A.MP3")
                                              << false << QStringList{QStringLiteral("MP3x")};
        QTest::newRow("extension compared ignoring case")
            << QByteArray("mp30\r\n") << QStringLiteral("A.MP3") << true
            << QStringList{QStringLiteral("mp30")};
        QTest::newRow("one-character line leaves its row free")
            << QByteArray("1\r\n\r\nZIP0\r\n") << QStringLiteral("A.MP3") << true
            << QStringList{QStringLiteral("MP30"), QStringLiteral("ZIP0")};
        QTest::newRow("no dot") << QByteArray() << QStringLiteral("README") << false
                                << QStringList{};
        QTest::newRow("99 rows used: registered into row 100")
            << typesFile(99) << QStringLiteral("A.MP3") << true
            << typeRows(99) + QStringList{QStringLiteral("MP30")};
        QTest::newRow("full table: not registered, not offered")
            << hundredTypes() << QStringLiteral("A.MP3") << false << typeRows(100);
    }
    void typeRegistration() {
        QFETCH(QByteArray, typesFile);
        QFETCH(QString, name);
        QFETCH(bool, visible);
        QFETCH(QStringList, rows);
        TempFolder program;
        program.write(QStringLiteral("filetypes.dat"), typesFile);
        types_.load(program.file(QStringLiteral("filetypes.dat")));
        QCOMPARE(types_.IsVisibleType(name), visible);
        QCOMPARE(rowsOf(types_), rows);
        for (int i = 1; i <= FileTypes::RowCount; ++i)
            if (types_.row(i).extension.isEmpty())
                QCOMPARE(types_.row(i).flag, FileTypes::Shown);
    }

    void loadLimitAndFormat() {
        TempFolder program;
        const QString path = program.file(QStringLiteral("filetypes.dat"));
        program.write(QStringLiteral("filetypes.dat"), "\r\n" + hundredTypes() + "\r\n\r\n");
        types_.load(path); // 100 types and empty lines load
        QCOMPARE(types_.row(100).extension, QStringLiteral("T99"));
        program.write(QStringLiteral("filetypes.dat"), hundredTypes() + "X1\r\n");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, types_.load(path));

        QFile::remove(path); // a missing file is created empty
        types_.load(path);
        QVERIFY(QFile::exists(path));
        QVERIFY(rowsOf(types_).isEmpty());

        types_.row(1) = FileTypes::Row{QStringLiteral("MP3"), FileTypes::Hidden};
        types_.row(3) = FileTypes::Row{QStringLiteral("ZIP"), FileTypes::Shown};
        types_.save(path);
        QCOMPARE(readFileBytes(path), QByteArray("MP31\r\nZIP0\r\n"));
    }

    void countFilesAll_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("count");
        QTest::newRow("pages") << QStringLiteral("*.htm") << 3;
        QTest::newRow("everything") << QStringLiteral("*.*") << 5;
    }
    void countFilesAll() {
        QFETCH(QString, pattern);
        QFETCH(int, count);
        TempFolder share;
        populate(share,
                 {QStringLiteral("index.htm"), QStringLiteral("Page.HTML"),
                  QStringLiteral("x.htmx"), QStringLiteral(".dot.htm"), QStringLiteral("README"),
                  QStringLiteral("sub.d/"), QStringLiteral("plain/")},
                 "x");
        // files_blank.htm, index.htm and Page.HTML are pages; with x.htmx and sub.d, five names
        const ShareListing listing(share.path());
        QCOMPARE(CountFilesAll(listing, pattern), count);
        QCOMPARE(GetFileNames(listing, pattern, &types_).size(), count);
    }

    void folderTypes() {
        TempFolder share;
        populate(share, {QStringLiteral("a.mp3"), QStringLiteral("B.MP3"), QStringLiteral("c.zip"),
                         QStringLiteral("README"), QStringLiteral(".x.jpg")});
        FileTypes folder;
        GetFileTypes(share.path(), folder);
        QCOMPARE(rowsOf(folder), (QStringList{QStringLiteral("MP30"), QStringLiteral("ZIP0"),
                                              QStringLiteral("HTM0")}));
        TempFolder many;
        for (int i = 0; i < 105; ++i)
            many.write(QStringLiteral("f.t%1").arg(i, 3, 10, QLatin1Char('0')), "x");
        folder.clear();
        GetFileTypes(many.path(), folder);
        QCOMPARE(rowsOf(folder).size(), 100);
        QCOMPARE(folder.row(100).extension, QStringLiteral("T099"));
    }

private:
    FileTypes types_;
};

TAVLO_TEST_MAIN_CORE(TestCatalogue)
#include "test_catalogue.moc"
