// The files installed beside the program hold what the server relies on: page templates the
// line reader splits into lines, the anchor line of the file list, the index page's links, and
// a splash picture of the right size.
#include "DataFile.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {
QList<QByteArray> pageLines(const QString& path) {
    QList<QByteArray> lines;
    if (auto file = OpenDataFile(path, FileOpenMode::ReadLines)) {
        QByteArray line;
        while (file->readLine(line))
            lines << line;
    }
    return lines;
}

int countLines(const QList<QByteArray>& lines, const std::function<bool(const QByteArray&)>& test) {
    return int(std::count_if(lines.begin(), lines.end(), test));
}
} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void templatesAreLines_data();
    void templatesAreLines();
    void fileListTemplateHasOneAnchor();
    void indexPageLinks();
    void resultTemplateEndsInsideItsDivision();
    void splashPictureAndAgreement();
};

void TestDataFiles::templatesAreLines_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"files.htm", "files_blank.htm", "index.htm", "notfound.htm",
                             "full.htm", "help.htm", "result_blank.htm", "upload_blank.htm"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDataFiles::templatesAreLines() {
    QFETCH(QString, name);
    TempProgramFolder program;
    const QByteArray bytes = readFileBytes(program.file(name));
    QVERIFY(!bytes.isEmpty());
    // Lines end in CR LF: a bare line feed would not end a line for the page tools.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("\r\n"));
    // Pages are one byte per character.
    for (char c : bytes)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, qPrintable(name));
    // Only files.htm may carry entry lines; no template holds one that a reader would take.
    QCOMPARE(countLines(pageLines(program.file(name)),
                        [](const QByteArray& line) {
                            return line.contains("<p class=MsoNormal><a href=");
                        }),
             0);
}

void TestDataFiles::fileListTemplateHasOneAnchor() {
    TempProgramFolder program;
    const QList<QByteArray> lines = pageLines(program.file(QStringLiteral("files_blank.htm")));
    QCOMPARE(
        countLines(lines,
                   [](const QByteArray& line) { return line.startsWith("<div class=Section1>"); }),
        1);
    QCOMPARE(readFileBytes(program.file(QStringLiteral("files.htm"))),
             readFileBytes(program.file(QStringLiteral("files_blank.htm"))));
}

void TestDataFiles::indexPageLinks() {
    TempProgramFolder program;
    const QList<QByteArray> lines = pageLines(program.file(QStringLiteral("index.htm")));
    qsizetype files = -1, help = -1, firstDivEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("/files.htm")) {
            QCOMPARE(files, -1);
            files = i;
        }
        if (lines[i].contains("/help.htm")) {
            QCOMPARE(help, -1);
            help = i;
        }
        if (firstDivEnd < 0 && lines[i].toLower().contains("</div>"))
            firstDivEnd = i;
    }
    QVERIFY(files >= 0 && help >= 0 && files != help);
    // The hit counter goes before the first "</div>": below the links, inside the page body.
    QVERIFY(firstDivEnd > files && firstDivEnd > help);
}

void TestDataFiles::splashPictureAndAgreement() {
    TempProgramFolder program;
    QImageReader picture(program.file(QStringLiteral("splash.jpg")));
    QCOMPARE(picture.format(), QByteArray("jpeg"));
    QCOMPARE(picture.size(), QSize(480, 360));
    QVERIFY(!picture.read().isNull());
    QVERIFY(readFileBytes(program.file(QStringLiteral("eula.txt"))).size() > 500);
}

void TestDataFiles::resultTemplateEndsInsideItsDivision() {
    // The search run appends its lines and then closes the division, the body and the page.
    TempProgramFolder program;
    const QByteArray page = readFileBytes(program.file(QStringLiteral("result_blank.htm")));
    QVERIFY(page.endsWith("<div class=Section1>\r\n"));
    QCOMPARE(page.count("<div"), page.count("</div>") + 1);
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    QVERIFY(!page.contains("</body>") && !page.contains("</html>"));
}

TAVLO_TEST_MAIN_CORE(TestDataFiles)
#include "test_data_files.moc"
