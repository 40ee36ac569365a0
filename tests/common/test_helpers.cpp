#include "DataFile.h"
#include "HttpFixtureServer.h"
#include "TestEnvironment.h"
#include "TextHelpers.h"
#include "UrlDownload.h"
#include "Waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

// File, text and timing helpers.
class TestHelpers : public QObject {
    Q_OBJECT

    static QList<QByteArray> readLines(const QString& path) {
        QList<QByteArray> lines;
        auto file = OpenDataFile(path, FileOpenMode::ReadLines);
        if (!file)
            return lines;
        QByteArray line;
        while (file->readLine(line))
            lines << line;
        return lines;
    }

private slots:
    void lineReaderEndsLinesAtCrOrCrLfOnly_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("cr alone") << QByteArray("a\rb\r") << L{"a", "b"};
        QTest::newRow("lf stays in the line") << QByteArray("a\nb\r\nc") << L{"a\nb", "c"};
        QTest::newRow("last line without end") << QByteArray("x\r\ny") << L{"x", "y"};
        QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nz\r\n") << L{"", "", "z"};
        QTest::newRow("empty file") << QByteArray() << L{};
        QTest::newRow("bytes kept") << QByteArray("caf\xc3\xa9\x01\r\n") << L{"caf\xc3\xa9\x01"};
        // A CR LF pair split across the reader's internal buffer boundary is still one line end.
        QTest::newRow("crlf across buffer")
            << QByteArray(65535, 'q') + "\r\nend" << L{QByteArray(65535, 'q'), "end"};
    }
    void lineReaderEndsLinesAtCrOrCrLfOnly() {
        QFETCH(QByteArray, content);
        QFETCH(QList<QByteArray>, lines);
        TempFolder dir;
        QCOMPARE(readLines(dir.write(QStringLiteral("f.txt"), content)), lines);
    }

    void openModes() {
        TempFolder dir;
        const QString path = dir.file(QStringLiteral("data.dat"));
        QVERIFY(!OpenDataFile(path, FileOpenMode::ReadLines)); // missing file: nothing opened
        QVERIFY(!OpenDataFile(path, 4));                       // unknown code
        QVERIFY(
            !OpenDataFile(dir.file(QStringLiteral("no/such/dir/x")), FileOpenMode::CreateLines));

        {
            auto f = OpenDataFile(path, FileOpenMode::AppendLines); // created when missing
            QVERIFY(f);
            QVERIFY(f->writeLine("one"));
        }
        {
            auto f = OpenDataFile(path, FileOpenMode::AppendLines);
            QVERIFY(f->writeLine("two"));
        }
        QCOMPARE(readFileBytes(path), QByteArray("one\r\ntwo\r\n"));
        {
            auto f = OpenDataFile(path, FileOpenMode::CreateLines); // truncates
            QVERIFY(f->writeLine("new"));
        }
        QCOMPARE(readFileBytes(path), QByteArray("new\r\n"));
        {
            // Bytes mode writes from the first byte without shortening the file.
            auto f = OpenDataFile(path, FileOpenMode::ReadWriteBytes);
            QVERIFY(f->writeBytes("N"));
        }
        QCOMPARE(readFileBytes(path), QByteArray("New\r\n"));
        const QString fresh = dir.file(QStringLiteral("fresh.bin"));
        QVERIFY(OpenDataFile(fresh, FileOpenMode::ReadWriteBytes));
        QVERIFY(QFile::exists(fresh));
    }

    void readAllLinesEndsEveryLine() {
        TempFolder dir;
        auto f =
            OpenDataFile(dir.write(QStringLiteral("p.htm"), "a\rb\r\nc"), FileOpenMode::ReadLines);
        QCOMPARE(f->readAllLines(), QByteArray("a\r\nb\r\nc\r\n"));
    }

    void replaceText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("search");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("remove bars")
            << QByteArray("a||b||") << QByteArray("||") << QByteArray() << QByteArray("ab");
        QTest::newRow("no overlap")
            << QByteArray("aaaa") << QByteArray("aa") << QByteArray("b") << QByteArray("bb");
        QTest::newRow("not searched again")
            << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << QByteArray("aab");
        QTest::newRow("case sensitive")
            << QByteArray("Aa") << QByteArray("a") << QByteArray("x") << QByteArray("Ax");
        QTest::newRow("same text")
            << QByteArray("abc") << QByteArray("b") << QByteArray("b") << QByteArray("abc");
        QTest::newRow("absent") << QByteArray("abc") << QByteArray("z") << QByteArray("y")
                                << QByteArray("abc");
        QTest::newRow("whole") << QByteArray("<") << QByteArray("<") << QByteArray()
                               << QByteArray();
    }
    void replaceText() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, search);
        QFETCH(QByteArray, replacement);
        QFETCH(QByteArray, result);
        QCOMPARE(ReplaceText(text, search, replacement), result);
    }

    void waitSecondsKeepsEventsRunning() {
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(100);
        QElapsedTimer clock;
        clock.start();
        WaitSeconds(2);
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms >= 1500 && ms <= 2500, qPrintable(QString::number(ms)));
        QVERIFY(ticks >= 10);
    }

    void downloadUrlToFileStoresOnlyWholeResources() {
        HttpFixtureServer http;
        const QByteArray body = QByteArray("<p>list</p>\r\n").repeated(5000);
        http.setBody(QStringLiteral("/list.htm"), body);
        http.setResponse(QStringLiteral("/short.htm"), {200, "partial", true});
        TempFolder dir;
        const QString target = dir.file(QStringLiteral("list.dat"));

        QVERIFY(DownloadUrlToFile(http.url(QStringLiteral("/list.htm")), target));
        QCOMPARE(readFileBytes(target), body);

        // Failures leave the earlier file as it was.
        QVERIFY(!DownloadUrlToFile(http.url(QStringLiteral("/missing.htm")), target));
        QVERIFY(!DownloadUrlToFile(http.url(QStringLiteral("/short.htm")), target));
        QVERIFY(!DownloadUrlToFile(QStringLiteral("http://127.0.0.1:") +
                                       QString::number(freeTcpPort()) + QStringLiteral("/x"),
                                   target));
        QCOMPARE(readFileBytes(target), body);
        QVERIFY(!DownloadUrlToFile(http.url(QStringLiteral("/list.htm")),
                                   dir.file(QStringLiteral("no/such/folder/x"))));

        // Over the bound is a failed fetch, whether announced or not; at the bound is whole.
        QVERIFY(!DownloadUrlToFile(http.url(QStringLiteral("/list.htm")), target, 30000,
                                   body.size() - 1));
        QCOMPARE(readFileBytes(target), body);
        QVERIFY(
            DownloadUrlToFile(http.url(QStringLiteral("/list.htm")), target, 30000, body.size()));
    }

    void downloadUrlToFileGivesUpAfterItsTimeout() {
        // A server that accepts and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        TempFolder dir;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!DownloadUrlToFile(QStringLiteral("http://127.0.0.1:") +
                                       QString::number(silent.serverPort()) + QStringLiteral("/x"),
                                   dir.file(QStringLiteral("x")), 500));
        QVERIFY(clock.elapsed() < 5000);
    }
};

TAVLO_TEST_MAIN_CORE(TestHelpers)
#include "test_helpers.moc"
