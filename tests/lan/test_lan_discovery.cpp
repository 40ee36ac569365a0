// Servers on one local network find each other with no setup: under a system bus and an Avahi
// daemon the test starts itself, in a network namespace of its own, two real servers list each
// other in the Upload/Download window (never themselves), one that stops leaves the other's list,
// and the search run searches a server it found. Without a daemon, the pane says so once.

#include "HttpFixtureServer.h"
#include "LanDiscovery.h"
#include "PeerExchange.h"
#include "PlainTransferControls.h"
#include "PrivateAvahi.h"
#include "PrivateNetwork.h"
#include "RawClient.h"
#include "SearchFixtures.h"
#include "SearchRun.h"
#include "ServingFixture.h"
#include "frmUpload.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
QString g_noPrivateNetwork; // why the test has no network of its own, else empty

const QString kUnavailable = QStringLiteral("Local network discovery is not available: ");

// The whole pane of the server, from its start on.
QString paneOf(const serving::Server& server) {
    return server.startActivity.allText() + server.activity.allText();
}

int unavailableLines(const serving::Server& server) {
    return int(paneOf(server).count(kUnavailable));
}

QString loopback(quint16 port) {
    return QStringLiteral("127.0.0.1:") + QString::number(port);
}

bool found(const QList<LanServer>& servers, const QString& address) {
    return std::any_of(servers.begin(), servers.end(),
                       [&](const LanServer& server) { return server.address == address; });
}

// A server with its exchange and its Upload/Download window open, asking no directory.
struct Peer {
    serving::Server server;
    std::unique_ptr<frmUpload> window;

    Peer() {
        PeerExchange& peers = server.parts->peers;
        peers.directory().setDirectoryServerAddress(QString());
        window = std::make_unique<frmUpload>(peers, server.ui, server.share.path());
        window->show();
    }
    ~Peer() { stop(); }
    void stop() {
        window.reset();
        server.parts.reset();
    }
    QString address() const { return loopback(server.port); }
    QStringList listed() const { return window->serverEntries(); }
    QComboBox* choice() const { return window->findChild<QComboBox*>(QStringLiteral("Combo1")); }
};
} // namespace

class TestLanDiscovery : public QObject {
    Q_OBJECT

    PrivateAvahi avahi_;
    bool bus_ = false;

    void requireDaemon() {
        if (!g_noPrivateNetwork.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no Avahi daemon of the test's own: ") +
                             g_noPrivateNetwork));
        if (!avahi_.daemonRunning() && !avahi_.startDaemon())
            QSKIP(qPrintable(avahi_.why()));
    }

private slots:
    void initTestCase() {
        bus_ = avahi_.startBus();
        if (!bus_)
            QSKIP(qPrintable(avahi_.why()));
    }

    void withoutDaemonThePaneSaysSoOnce() {
        QVERIFY(!avahi_.daemonRunning());
        serving::Server server;
        server.add(QStringLiteral("A.ZIP"), "a");
        QTest::qWait(500);
        QCOMPARE(unavailableLines(server), 1);
        QVERIFY(paneOf(server).contains(QStringLiteral("\r\n") + kUnavailable +
                                        QStringLiteral("Daemon not running")));
        // Nothing else changes: the server serves, and finds nobody.
        RawClient client(server.port, "GET /files.htm HTTP/1.1\r\n\r\n");
        QVERIFY(client.waitForReply().contains("A.ZIP"));
        QVERIFY(server.engine->lan().servers().isEmpty());
        QVERIFY(server.ui.shown().isEmpty());

        // A daemon that comes later is found, and the server stands on the network then.
        requireDaemon();
        QTRY_VERIFY_WITH_TIMEOUT(server.engine->lan().announced(), 10000);
        QCOMPARE(server.engine->lan().announcedName(),
                 QStringLiteral("Tavlo WebServer on tavlotest"));
        QCOMPARE(unavailableLines(server), 1);
    }

    void serversListEachOtherAndNotThemselves() {
        requireDaemon();
        Peer a;
        Peer b;
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            a.listed().contains(b.address()) && b.listed().contains(a.address()), 10000);
        qInfo("both listed after %lld ms", clock.elapsed());
        QVERIFY(!a.listed().contains(a.address()));
        QVERIFY(!b.listed().contains(b.address()));
        QCOMPARE(a.listed().count(b.address()), 1);

        // Same host, same name: the second one took the daemon's alternative.
        const QStringList names{a.server.engine->lan().announcedName(),
                                b.server.engine->lan().announcedName()};
        QVERIFY(names.contains(QStringLiteral("Tavlo WebServer on tavlotest")));
        QVERIFY(names.contains(QStringLiteral("Tavlo WebServer on tavlotest #2")));

        // Marked in the window as found on the local network; the address is what is used.
        QComboBox* choice = a.choice();
        const int entry = int(a.listed().indexOf(b.address()));
        QCOMPARE(choice->itemText(entry), b.address() + QStringLiteral("  (local network)"));
        choice->setCurrentIndex(entry);
        QCOMPARE(a.window->chosenServer(), b.address());
        QVERIFY(a.server.ui.messages().isEmpty());

        // One that stops leaves the other's list.
        clock.restart();
        b.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!a.listed().contains(b.address()), 10000);
        qInfo("gone from the list after %lld ms", clock.elapsed());
    }

    void searchRunSearchesAServerItFound() {
        requireDaemon();
        serving::Server nearby;
        nearby.add(QStringLiteral("NEARBY-REPORT.PDF"), "pdf");
        QTRY_VERIFY_WITH_TIMEOUT(nearby.engine->lan().announced(), 10000);

        TempProgramFolder program;
        searching::writeFile(program.file(QStringLiteral("result_blank.htm")), searching::kBlank);
        ScriptedInteraction ui;
        searching::RecordingDisplay display;
        SearchRun run(program.path(), ui, display);
        run.setPause([](int) {});
        run.setSearchServerAddress(QString()); // no directory: the local network only
        const QString address = loopback(nearby.port);
        QTRY_VERIFY_WITH_TIMEOUT(found(run.lan().servers(), address), 10000);

        run.Search(QStringLiteral("nearby-report"));
        QCOMPARE(run.matchCount(), 1);
        QVERIFY(!display.log.contains(
            QStringLiteral("status Getting server list from main server...")));
        const QByteArray result = readFileBytes(program.file(QStringLiteral("result.htm")));
        const QByteArray link = "http://" + address.toUtf8() + "/NEARBY-REPORT.PDF";
        QVERIFY2(result.contains(link), result.constData());
        QCOMPARE(ui.texts(QStringLiteral("open")).size(), 1);
    }

    void searchRunGoesOnWithServersFoundWhenTheDirectoryFails() {
        requireDaemon();
        serving::Server nearby;
        nearby.add(QStringLiteral("LOCAL.TXT"), "x");
        HttpFixtureServer deadDirectory; // answers 404 to list.htm

        TempProgramFolder program;
        searching::writeFile(program.file(QStringLiteral("result_blank.htm")), searching::kBlank);
        ScriptedInteraction ui;
        searching::RecordingDisplay display;
        SearchRun run(program.path(), ui, display);
        run.setPause([](int) {});
        run.setSearchServerAddress(deadDirectory.address());
        QTRY_VERIFY_WITH_TIMEOUT(found(run.lan().servers(), loopback(nearby.port)), 10000);

        run.Search(QStringLiteral("local.txt"));
        QVERIFY(display.log.contains(
            QStringLiteral("status Server list retrieval unsuccessful...please check the IP and "
                           "try again later.")));
        QCOMPARE(run.matchCount(), 1);
        QCOMPARE(display.status, QStringLiteral("Ready"));
    }
};

int main(int argc, char** argv) {
    // First, while the process has one thread.
    g_noPrivateNetwork = EnterPrivateNetwork();
    useTemporarySettingsStore();
    QApplication app(argc, argv);
    TestLanDiscovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_lan_discovery.moc"
