// The page line list: text order, insertion after the last anchor line, index link rewriting.
#include "LineList.h"

#include <QTest>

#include <stdexcept>

namespace {
// Builds the expected text: each line gets CR LF, the last one too, as LineList::text gives it.
QByteArray joined(const QList<QByteArray>& lines) {
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}
void fill(LineList& list, const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines)
        list.append(line);
}
} // namespace

class TestLineList : public QObject {
    Q_OBJECT
private slots:
    // An empty list gives empty text, and an empty line still gets its CR LF.
    void textIsInLineOrder() {
        LineList list;
        QCOMPARE(list.text(), QByteArray());
        fill(list, {"A", "B", "", "C"});
        QCOMPARE(list.text(), QByteArray("A\r\nB\r\n\r\nC\r\n"));
    }

    // An anchor is a line beginning with exactly "<div class=Section1>": case counts and leading
    // blanks are not skipped. Each entry goes right after the last anchor, so Y, inserted second,
    // lands above X.
    void insertAfterLastAnchor_data() {
        QTest::addColumn<QList<QByteArray>>("page");
        QTest::addColumn<QList<QByteArray>>("expected"); // after inserting X, then Y

        QTest::newRow("anchor on third line")
            << QList<QByteArray>{"1", "2", "<div class=Section1>", "4", "5"}
            << QList<QByteArray>{"1", "2", "<div class=Section1>", "Y", "X", "4", "5"};
        // A line that only starts with the anchor text, "<div class=Section1> more", still counts,
        // and the later anchor wins.
        QTest::newRow("two anchors: after the second")
            << QList<QByteArray>{"<div class=Section1>", "a", "<div class=Section1> more", "b"}
            << QList<QByteArray>{
                   "<div class=Section1>", "a", "<div class=Section1> more", "Y", "X", "b"};
        QTest::newRow("anchor is the last line")
            << QList<QByteArray>{"top", "<div class=Section1>"}
            << QList<QByteArray>{"top", "<div class=Section1>", "Y", "X"};
        QTest::newRow("other case and leading blanks are no anchors")
            << QList<QByteArray>{"<DIV class=Section1>", "<div class=Section1>",
                                 " <div class=Section1>", "<div class=section1>"}
            << QList<QByteArray>{"<DIV class=Section1>",  "<div class=Section1>", "Y", "X",
                                 " <div class=Section1>", "<div class=section1>"};
    }
    void insertAfterLastAnchor() {
        QFETCH(QList<QByteArray>, page);
        QFETCH(QList<QByteArray>, expected);
        LineList list;
        fill(list, page);
        list.insertEntry("X");
        list.insertEntry("Y");
        QCOMPARE(list.text(), joined(expected));
    }

    // An inserted line that is itself an anchor becomes the last anchor, so X follows it instead
    // of the first line.
    void insertedAnchorBecomesTheLast() {
        LineList list;
        fill(list, {"<div class=Section1>", "end"});
        list.insertEntry("<div class=Section1>inner");
        list.insertEntry("X");
        QCOMPARE(list.text(),
                 joined({"<div class=Section1>", "<div class=Section1>inner", "X", "end"}));
    }

    // Without an anchor, insertion throws and leaves the lines as they were; an empty list throws
    // too.
    void noAnchorFailsAndLeavesTheList() {
        LineList list;
        fill(list, {"<html>", "<div class=section1>", "</html>"});
        const QByteArray before = list.text();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, list.insertEntry("X"));
        QCOMPARE(list.text(), before);
        LineList empty;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, empty.insertEntry("X"));
    }

    // An append after an insertion counts in where the next insertion goes.
    void addAfterInsertMovesTheAnchor() {
        // The appended anchor is now the last one, so Y goes after it at the end rather than after
        // X.
        LineList list;
        fill(list, {"<div class=Section1>"});
        list.insertEntry("X");
        list.append("<div class=Section1>");
        list.insertEntry("Y");
        QCOMPARE(list.text(), joined({"<div class=Section1>", "X", "<div class=Section1>", "Y"}));
    }

    // A line containing "/files.htm" is replaced whole by a files link paragraph on the given
    // host, and one containing "/help.htm" by a help paragraph. Matching is case-sensitive and
    // needs the slash.
    void rewriteIndexLinks_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray files = "<p><a href=http://10.0.0.5:8080/files.htm>Files</a></p>";
        const QByteArray help = "<p><a href=http://10.0.0.5:8080/help.htm>Help</a>&nbsp;</p>";
        QTest::newRow("files link") << QByteArray("<p><a href=/files.htm>Files</a></p>") << files;
        // The surrounding text and the old link text are dropped, since the whole line is
        // replaced.
        QTest::newRow("files link written otherwise")
            << QByteArray("  see <A HREF=\"http://old/files.htm\">the list</A>") << files;
        QTest::newRow("help link") << QByteArray("<p><a href=/help.htm>Help</a>&nbsp;</p>") << help;
        // When both appear, the files link is chosen.
        QTest::newRow("both: files wins")
            << QByteArray("<a href=/help.htm>h</a> <a href=/files.htm>f</a>") << files;
        QTest::newRow("case respected")
            << QByteArray("<a href=/FILES.HTM>") << QByteArray("<a href=/FILES.HTM>");
        QTest::newRow("no slash") << QByteArray("files.htm and help.htm")
                                  << QByteArray("files.htm and help.htm");
    }
    // Only the matching line changes; the lines around it stay as they were.
    void rewriteIndexLinks() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, expected);
        LineList list;
        fill(list, {"<html>", line, "</html>"});
        list.rewriteIndexLinks("10.0.0.5:8080");
        QCOMPARE(list.text(), joined({"<html>", expected, "</html>"}));
    }
};

QTEST_GUILESS_MAIN(TestLineList)
#include "test_line_list.moc"
