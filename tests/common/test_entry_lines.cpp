// The entry lines of files.htm and list.htm: what the server writes and what readers take from
// it.
#include "EntryLines.h"
#include "TestEnvironment.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

class TestEntryLines : public QObject {
    Q_OBJECT

    static QString s(const char* text) { return QString::fromUtf8(text); }

private slots:
    void writtenForms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain name: the line peers have always read")
            << s("A.ZIP")
            << QByteArray("<p class=MsoNormal><a href=http://10.0.0.5/A.ZIP>"
                          "http://10.0.0.5/A.ZIP</a></p>");
        QTest::newRow("unreserved characters stay")
            << s("a-b_c~d.e1.ZIP")
            << QByteArray("<p class=MsoNormal><a href=http://10.0.0.5/a-b_c~d.e1.ZIP>"
                          "http://10.0.0.5/a-b_c~d.e1.ZIP</a></p>");
        QTest::newRow("markup and attributes cannot get in")
            << s("X AUTOFOCUS ONFOCUS=ALERT(1) <B>&'\".ZIP")
            << QByteArray("<p class=MsoNormal><a href=http://10.0.0.5/"
                          "X%20AUTOFOCUS%20ONFOCUS%3DALERT%281%29%20%3CB%3E%26%27%22.ZIP>"
                          "http://10.0.0.5/X AUTOFOCUS ONFOCUS=ALERT(1) &lt;B&gt;&amp;&#39;"
                          "&quot;.ZIP</a></p>");
        QTest::newRow("non-ASCII: UTF-8, upper-case hex in the link")
            << s("CAFÉ.MP3")
            << QByteArray("<p class=MsoNormal><a href=http://10.0.0.5/CAF%C3%89.MP3>"
                          "http://10.0.0.5/CAF\xC3\x89.MP3</a></p>");
    }
    void writtenForms() {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        QCOMPARE(FilesEntryLine(s("10.0.0.5"), name), line);
    }

    void writeThenRead_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"A.ZIP", "MY SONG.MP3", "100% PURE.ZIP", "%41%2F.ZIP", "TRACK #1.MP3",
              "ROCK & ROLL.ZIP", "IT'S.ZIP", "CAFÉ ÜNÏCODE.MP3", "日本語.ZIP", "A>B/C?D=E+F.ZIP"})
            QTest::newRow(name) << s(name);
    }
    void writeThenRead() {
        QFETCH(QString, name);
        for (const QString& address : {s("10.0.0.5"), s("192.168.1.9:8080")}) {
            const QByteArray line = FilesEntryLine(address, name);
            QVERIFY(IsFilesEntryLine(line));
            QCOMPARE(ExtractFileName(line), std::optional<QString>(name));
            QCOMPARE(ExtractServerAddress(ListEntryLine(address)), std::optional<QString>(address));
        }
    }

    // files.htm lines as other servers write them.
    void readFilesLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::newRow("name written without escapes")
            << QByteArray("<p class=MsoNormal><a href=http://h/MY SONG.MP3>x</a></p>") << true
            << std::optional(s("MY SONG.MP3"));
        QTest::newRow("bytes that are not UTF-8 read as U+FFFD")
            << QByteArray("<p class=MsoNormal><a href=http://h/A%FF.ZIP>x</a></p>") << true
            << std::optional(s("A\uFFFD.ZIP"));
        QTest::newRow("no > after the name")
            << QByteArray("<p class=MsoNormal><a href=http://h/A.ZIP") << true
            << std::optional<QString>();
        QTest::newRow("marker in capitals is no entry")
            << QByteArray("<P CLASS=MSONORMAL><A HREF=HTTP://H/A.ZIP>X</A></P>") << false
            << std::optional(s("A.ZIP"));
    }
    void readFilesLines() {
        QFETCH(QByteArray, line);
        QFETCH(bool, entry);
        QFETCH(std::optional<QString>, fileName);
        QCOMPARE(IsFilesEntryLine(line), entry);
        QCOMPARE(ExtractFileName(line), fileName);
    }

    // list.htm lines as directory servers write them.
    void readListLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("entry")
            << QByteArray("<p class=MsoNormal><a href=http://10.0.0.5>http://10.0.0.5</a></p>")
            << true << std::optional(s("10.0.0.5"));
        QTest::newRow("marker in capitals")
            << QByteArray("<P CLASS=MSONORMAL><A HREF=HTTP://10.0.0.5>HTTP://10.0.0.5</A></P>")
            << true << std::optional(s("10.0.0.5"));
        QTest::newRow("no > after the address")
            << QByteArray("<p class=MsoNormal><a href=http://10.0.0.5") << true
            << std::optional<QString>();
    }
    void readListLines() {
        QFETCH(QByteArray, line);
        QFETCH(bool, entry);
        QFETCH(std::optional<QString>, address);
        QCOMPARE(IsListEntryLine(line), entry);
        QCOMPARE(ExtractServerAddress(line), address);
    }

    // Where a generated page takes its entries: files.htm and list.htm alike.
    void entryAnchor_data() {
        QTest::addColumn<QList<QByteArray>>("page");
        QTest::addColumn<int>("after"); // the line's index; -1: none
        QTest::newRow("anchor in the middle")
            << QList<QByteArray>{"1", "<div class=Section1>", "3"} << 1;
        QTest::newRow("the last of two anchors")
            << QList<QByteArray>{"<div class=Section1>", "a", "<div class=Section1> more", "b"}
            << 2;
        QTest::newRow("anchor is the last line")
            << QList<QByteArray>{"top", "<div class=Section1>"} << 1;
        QTest::newRow("other case, leading blank: no anchor")
            << QList<QByteArray>{"<DIV class=Section1>", " <div class=Section1>", "</html>"} << -1;
        QTest::newRow("empty page") << QList<QByteArray>{} << -1;
    }
    void entryAnchor() {
        QFETCH(QList<QByteArray>, page);
        QFETCH(int, after);
        const auto anchor = EntryAnchor(page, [](const QByteArray& line) { return line; });
        QCOMPARE(anchor == page.end() ? -1 : int(anchor - page.begin()), after);
    }
};

TAVLO_TEST_MAIN_CORE(TestEntryLines)
#include "test_entry_lines.moc"
