#include "ActivityPane.h"
#include "RawClient.h"
#include "ScriptedInteraction.h"
#include "ServerStartup.h"
#include "ServingFixture.h"
#include "StartupWindows.h"
#include "frmMain.h"

#include <QApplication>
#include <QTest>

using namespace serving;

namespace {
// Settings that name a share folder and an address: no first-run window is shown.
class NoStartupWindows : public StartupWindows {
public:
    bool showLicence(const QString&) override { return asked = true; }
    std::optional<QString> chooseShareFolder() override {
        asked = true;
        return std::nullopt;
    }
    bool asked = false;
};
} // namespace

// The program as started: the load sequence brings up the pool, and a share folder with
// index.htm, a page, a .zip and a .mp3 is served to curl, shown in the main window's pane and
// written to both logs.
class TestProgramServing : public QObject {
    Q_OBJECT

private slots:
    void startedProgramServesPagesAndFiles() {
        clearSettings();
        TempProgramFolder program;
        TempFolder share;
        for (const char* name : {"files_blank.htm", "notfound.htm", "full.htm"})
            share.write(QLatin1String(name), readFileBytes(program.file(QLatin1String(name))));
        share.write(QStringLiteral("index.htm"), page("Home"));
        share.write(QStringLiteral("about.htm"), page("About"));
        const QByteArray zip = bytesOfSize(70000, 1);
        const QByteArray mp3 = bytesOfSize(9000, 2);
        share.write(QStringLiteral("pack.zip"), zip);
        share.write(QStringLiteral("tune.mp3"), mp3);
        const quint16 port = freeTcpPort();
        AppSettings settings;
        settings.setValue(QStringLiteral("dir"), share.path());
        settings.setValue(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("Port"), QString::number(port));
        settings.setValue(QStringLiteral("Uploading"), QStringLiteral("True"));

        ScriptedInteraction ui;
        NoStartupWindows windows;
        ServerStartup startup(program.path(), ui, windows);
        QCOMPARE(startup.start(0), LoadResult::Loaded);
        QVERIFY(!windows.asked);
        QVERIFY2(ui.messages().isEmpty(), qPrintable(ui.messages().join(QLatin1Char('|'))));
        ServerEngine& engine = startup.engine();
        QVERIFY(engine.pool());
        QCOMPARE(engine.pool()->slotCount(), 50);
        QVERIFY(engine.uploadPolicy().uploadingAllowed());
        QVERIFY(QFile::exists(program.file(QStringLiteral("banlist.dat"))));

        const ToolRun root =
            runTool(QStringLiteral("curl"),
                    {QStringLiteral("-sS"), QStringLiteral("http://127.0.0.1:%1/").arg(port)});
        QCOMPARE(root.out, page("Home"));
        QCOMPARE(withoutDate(rawExchange(port, "GET /about.htm HTTP/1.1\r\n\r\n")),
                 pageAnswer(200, page("About")));
        TempFolder out;
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("pack.zip"), zip},
                                          std::pair{QStringLiteral("tune.mp3"), mp3}}) {
            const ToolRun get =
                runTool(QStringLiteral("curl"),
                        {QStringLiteral("-sS"), QStringLiteral("-o"), out.file(name),
                         QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name)});
            QVERIFY2(get.finished && get.exitCode == 0, get.err.constData());
            QCOMPARE(readFileBytes(out.file(name)), bytes);
        }
        QCOMPARE(engine.counters().hitCount(), qint64(1));
        QCOMPARE(engine.counters().downloadCount(), qint64(2));

        auto* pane = startup.mainWindow()->findChild<ActivityPane*>(QStringLiteral("RichTextBox1"));
        QVERIFY(pane);
        const QString shown = pane->toPlainText();
        QCOMPARE(shown.count(QStringLiteral("127.0.0.1 Connected:")), 4);
        QVERIFY(shown.contains(QStringLiteral("GET /about.htm HTTP/1.1")));
        QVERIFY(shown.contains(QStringLiteral("GET /pack.zip HTTP/1.1")));

        startup.shutdown();
        const QByteArray serverLog = readFileBytes(program.file(QStringLiteral("serverlog.dat")));
        QCOMPARE(serverLog.count(" 127.0.0.1 Connected:\r\n\r\nGET /"), 4);
        const QByteArray downloadLog =
            readFileBytes(program.file(QStringLiteral("downloadlog.dat")));
        const QList<QByteArray> lines = downloadLog.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(" 127.0.0.1 Downloaded pack.zip\r"));
        QVERIFY(lines[1].endsWith(" 127.0.0.1 Downloaded tune.mp3\r"));
    }
};

TAVLO_TEST_MAIN(TestProgramServing)
#include "test_program_serving.moc"
