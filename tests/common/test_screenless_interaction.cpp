// Where there is no screen, no box waits: each text goes to standard error after the program's
// name and the call returns at once with the answer that changes nothing.
#include "ScreenlessInteraction.h"
#include "ScriptedInteraction.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {
// What was written to the file so far.
QByteArray written(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(n));
    return bytes;
}
} // namespace

class TestScreenlessInteraction : public QObject {
    Q_OBJECT
private slots:
    void boxesAreWrittenAndAnswered_data();
    void boxesAreWrittenAndAnswered();
    void documentsAndProgramsAreHandedOn();
};

void TestScreenlessInteraction::boxesAreWrittenAndAnswered_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("answer"); // of a question: "yes" / "no"; of an input: the text
    QTest::newRow("message") << QStringLiteral("message")
                             << QStringLiteral("There was an error loading main form.")
                             << QByteArray("Prog: There was an error loading main form.\n")
                             << QString();
    QTest::newRow("notice") << QStringLiteral("notice") << QStringLiteral("File received.")
                            << QByteArray("Prog: File received.\n") << QString();
    QTest::newRow("question") << QStringLiteral("question")
                              << QStringLiteral("Would you like to update?")
                              << QByteArray("Prog: Would you like to update? [answered No: "
                                            "there is no screen to ask on]\n")
                              << QStringLiteral("no");
    QTest::newRow("input") << QStringLiteral("input") << QStringLiteral("Enter your IP address")
                           << QByteArray("Prog: Enter your IP address [left empty: there is no "
                                         "screen to ask on]\n")
                           << QString();
}

void TestScreenlessInteraction::boxesAreWrittenAndAnswered() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, line);
    QFETCH(QString, answer);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    QVERIFY(out);
    ScriptedInteraction desktop;
    ScreenlessInteraction ui(desktop, QStringLiteral("Prog"), out.get());

    if (kind == QLatin1String("message"))
        ui.message(text, UserInteraction::Icon::Critical, QStringLiteral("A title"));
    else if (kind == QLatin1String("notice"))
        ui.notice(text);
    else if (kind == QLatin1String("question"))
        QCOMPARE(ui.askYesNo(text) ? QStringLiteral("yes") : QStringLiteral("no"), answer);
    else
        QCOMPARE(ui.inputBox(text, QString(), QStringLiteral("default")), answer);

    QCOMPARE(written(out.get()), line);
    QVERIFY(desktop.shown().isEmpty()); // no box anywhere
}

void TestScreenlessInteraction::documentsAndProgramsAreHandedOn() {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    QVERIFY(out);
    ScriptedInteraction desktop;
    desktop.openResult = false;
    ScreenlessInteraction ui(desktop, QStringLiteral("Prog"), out.get());

    QVERIFY(!ui.openDocument(QStringLiteral("/tmp/help.htm")));
    QVERIFY(ui.startProcess(QStringLiteral("/tmp/search"), {QStringLiteral("x")}));

    QCOMPARE(desktop.texts(QStringLiteral("open")), QStringList{QStringLiteral("/tmp/help.htm")});
    QCOMPARE(desktop.texts(QStringLiteral("process")).size(), 1);
    QCOMPARE(written(out.get()), QByteArray());
}

TAVLO_TEST_MAIN_CORE(TestScreenlessInteraction)
#include "test_screenless_interaction.moc"
