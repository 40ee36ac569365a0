/*
 * Checks that lines written with writeServerLine end up in serverlog.dat by each of the ways
 * pending lines are written out: the next event-loop turn, an explicit flush, reading the whole
 * log, closing, and destroying the object. Each data row picks one of these ways inside the one
 * test body. Every row also checks that the download log stays empty.
 */
#include "ServerLogs.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

// Server log lines are gathered and written together: every way they can reach the file.
class TestServerLogs : public QObject {
    Q_OBJECT

private slots:
    void serverLinesReachTheFile_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("the event loop's next turn") << QStringLiteral("turn");
        QTest::newRow("an explicit flush") << QStringLiteral("flush");
        QTest::newRow("reading the whole log") << QStringLiteral("read");
        QTest::newRow("closing the logs") << QStringLiteral("close");
        QTest::newRow("ending the run") << QStringLiteral("destroy");
    }
    void serverLinesReachTheFile() {
        QFETCH(QString, by);
        TempFolder program;
        const QString path = program.file(QStringLiteral("serverlog.dat"));
        // Each written line gets a CRLF appended, so "\r\nfirst" is stored as "\r\nfirst\r\n".
        const QByteArray expected = "\r\nfirst\r\n\r\nsecond\r\n";
        auto logs = std::make_unique<ServerLogs>(program.path());
        QVERIFY(logs->open());
        QVERIFY(logs->writeServerLine("\r\nfirst"));
        QVERIFY(logs->writeServerLine("\r\nsecond"));
        if (by == QLatin1String("turn")) {
            // QTRY_COMPARE keeps the event loop turning while it polls, so the lines must get out
            // with no call from the test.
            QTRY_COMPARE(readFileBytes(path), expected);
        } else if (by == QLatin1String("flush")) {
            QVERIFY(logs->flushServerLog());
            QCOMPARE(readFileBytes(path), expected);
        } else if (by == QLatin1String("read")) {
            // The whole log read back must already hold both pending lines.
            QCOMPARE(logs->readWhole(ServerLogs::Log::Server), expected);
            // The handle opened again takes the next line.
            QVERIFY(logs->writeServerLine("third"));
            QVERIFY(logs->flushServerLog());
            QCOMPARE(readFileBytes(path), expected + "third\r\n");
        } else if (by == QLatin1String("close")) {
            logs->close();
            QCOMPARE(readFileBytes(path), expected);
            // Once closed, the log refuses a line by returning false.
            QVERIFY(!logs->writeServerLine("after the close"));
        } else {
            // Destroying the object must write what is still pending.
            logs.reset();
            QCOMPARE(readFileBytes(path), expected);
        }
        QCOMPARE(readFileBytes(program.file(QStringLiteral("downloadlog.dat"))), QByteArray());
    }

    // open() is never called here, so neither log has a file to take a line.
    void linesOfALogThatIsNotOpenAreRefused() {
        TempFolder program;
        ServerLogs logs(program.path());
        QVERIFY(!logs.writeServerLine("nowhere"));
        QVERIFY(!logs.writeDownloadLine("nowhere"));
    }
};

TAVLO_TEST_MAIN_CORE(TestServerLogs)
#include "test_server_logs.moc"
