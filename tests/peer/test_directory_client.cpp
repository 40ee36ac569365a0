// The directory client against real HTTP servers on loopback: the server list of the directory,
// the file lists of other servers and their caches, and the pages that list or drop this server.

#include "Catalogue.h"
#include "DirectoryServer.h"
#include "EntryLines.h"
#include "HttpFixtureServer.h"
#include "HttpReplyParts.h"
#include "LanBrowser.h"
#include "PeerExchange.h"
#include "PlainTransferControls.h"
#include "RawClient.h"
#include "ServerCache.h"
#include "ServingFixture.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
QByteArray listPage(const QList<QByteArray>& lines) {
    QByteArray page = "<html>\r\n<body>\r\n<div class=Section1>\r\n";
    for (const QByteArray& line : lines)
        page += line + "\r\n";
    return page + "</div>\r\n</body>\r\n</html>\r\n";
}

QStringList pane(std::initializer_list<QString> lines) {
    return QStringList(lines);
}

struct Client {
    serving::Server server;
    PeerExchange& peers{server.parts->peers};
    PlainTransferControls controls;

    DirectoryClient& directory() { return peers.directory(); }
    QString cache(const QString& name) const { return server.program.file(name); }
    // Where the file list of the server at the address is kept.
    QString listCache(const QString& address) const {
        return ServerCacheFile(server.program.path(), address);
    }
};
} // namespace

class TestDirectoryClient : public QObject {
    Q_OBJECT
private slots:
    void serverListTakesTheFirst199SafeAddresses() {
        QList<QByteArray> lines;
        lines << "<p>not an entry</p>";
        lines << "<P CLASS=MSONORMAL><A HREF=http://10.9.9.9>http://10.9.9.9</A></P>";
        lines << ListEntryLine(QStringLiteral("10.0.0.1"));
        lines << ListEntryLine(QStringLiteral("10.0.0.1")); // listed twice, offered twice
        lines << ListEntryLine(QStringLiteral("../../outside"));
        lines << ListEntryLine(QStringLiteral("[::1]:8081"));
        lines << "<p class=MsoNormal><a href=http://evil/x.dat>x</a></p>";
        for (int i = 0; i < 250; ++i)
            lines << ListEntryLine(QStringLiteral("host%1.lan:8%2").arg(i).arg(i % 10));
        HttpFixtureServer directory;
        directory.setBody(QStringLiteral("/list.htm"), listPage(lines));

        Client client;
        client.directory().setDirectoryServerAddress(directory.address());
        client.controls.servers = {QStringLiteral("typed.lan")};
        client.directory().LoadServerList(client.controls);

        QCOMPARE(client.controls.pane,
                 pane({QStringLiteral("Getting server list from main server..."),
                       QStringLiteral("Server list successfully downloaded..."),
                       QStringLiteral("Reading IP addresses from main server list..."),
                       QStringLiteral("Finished populating IP addresses...")}));
        const QStringList& servers = client.controls.servers;
        QCOMPARE(servers.size(), 1 + 199);
        QCOMPARE(servers.mid(0, 5),
                 QStringList({QStringLiteral("typed.lan"), QStringLiteral("10.9.9.9"),
                              QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"),
                              QStringLiteral("[::1]:8081")}));
        QCOMPARE(servers.last(), QStringLiteral("host194.lan:84"));
        QCOMPARE(readFileBytes(client.cache(QStringLiteral("ips.dat"))), listPage(lines));
        QVERIFY(client.server.ui.messages().isEmpty());
    }

    // The directory lists this server too: it is never offered as a remote server, by any
    // of its addresses; another server on this machine is.
    void ownServerIsNeverOffered() {
        Client client;
        const QString port = QString::number(client.server.port);
        const QString other =
            QString::number(client.server.port == 65535 ? 1 : client.server.port + 1);
        QList<QByteArray> lines;
        const QStringList addresses{
            QStringLiteral("127.0.0.1:") + port,  QStringLiteral("127.0.0.2:") + port,
            QStringLiteral("[::1]:") + port,      QStringLiteral("LOCALHOST:") + port,
            QStringLiteral("127.0.0.1:") + other, QStringLiteral("192.0.2.1:") + port};
        for (const QString& address : addresses)
            lines << ListEntryLine(address);
        HttpFixtureServer directory;
        directory.setBody(QStringLiteral("/list.htm"), listPage(lines));
        client.directory().setDirectoryServerAddress(directory.address());
        client.directory().LoadServerList(client.controls);
        QCOMPARE(client.controls.servers, (QStringList{QStringLiteral("127.0.0.1:") + other,
                                                       QStringLiteral("192.0.2.1:") + port}));
    }

    void serverListFailures() {
        HttpFixtureServer directory;
        Client client;
        client.directory().setDirectoryServerAddress(directory.address());
        client.controls.servers = {QStringLiteral("kept")};

        // No list page: the choice stays as it was.
        client.directory().LoadServerList(client.controls);
        QCOMPARE(client.controls.pane,
                 pane({QStringLiteral("Getting server list from main server..."),
                       QStringLiteral("Server list retrieval unsuccessful...please try again "
                                      "later.")}));
        QCOMPARE(client.controls.servers, QStringList{QStringLiteral("kept")});

        // An entry without its ">": the addresses before it stay, and the user is told.
        directory.setBody(QStringLiteral("/list.htm"),
                          listPage({ListEntryLine(QStringLiteral("10.0.0.7")),
                                    "<p class=MsoNormal><a href=http://10.0.0.8",
                                    ListEntryLine(QStringLiteral("10.0.0.9"))}));
        client.controls.pane.clear();
        client.directory().LoadServerList(client.controls);
        QCOMPARE(client.controls.servers,
                 QStringList({QStringLiteral("kept"), QStringLiteral("10.0.0.7")}));
        QCOMPARE(client.server.ui.messages(),
                 QStringList{QStringLiteral("There was an error populating servers.")});
        QVERIFY(
            !client.controls.pane.contains(QStringLiteral("Finished populating IP addresses...")));
    }

    void remoteFileListFromAReachableServer() {
        serving::Server peer;
        peer.add(QStringLiteral("A.ZIP"), "a");
        peer.add(QStringLiteral("My Song #1.mp3"), "song");
        Client client;
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(peer.port);
        client.controls.choose(address);
        client.controls.files = {QStringLiteral("stale")};
        client.directory().LoadRemoteFileList(client.controls);

        QCOMPARE(
            client.controls.pane,
            pane({QStringLiteral("Downloading file list from ") + address + QStringLiteral("..."),
                  address + QStringLiteral("...successful."),
                  QStringLiteral("Populating files for ") + address + QStringLiteral(" ...")}));
        // Every offered file, newest entry of the page first, names decoded.
        QStringList offered = peer.parts->content.offeredFiles();
        std::reverse(offered.begin(), offered.end());
        QCOMPARE(client.controls.files, offered);
        QVERIFY(offered.contains(QStringLiteral("MY SONG #1.MP3")));
        QCOMPARE(readFileBytes(client.listCache(address)),
                 readFileBytes(peer.share.file(QStringLiteral("files.htm"))));
        QVERIFY(client.server.ui.messages().isEmpty());
    }

    // A listed server's file list is kept in the program folder's "servers" folder, never among
    // the program's own files: no address can name banlist.dat, filetypes.dat, a log or ips.dat.
    void fileListsAreKeptApartFromTheProgramFiles() {
        serving::Server peer;
        peer.add(QStringLiteral("A.ZIP"), "a");
        Client client;
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(peer.port);
        client.controls.choose(address);
        client.directory().LoadRemoteFileList(client.controls);
        QVERIFY(client.controls.files.contains(QStringLiteral("A.ZIP")));
        const QString folder = client.server.program.file(QStringLiteral("servers"));
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList{address + QStringLiteral(".dat")});
        QVERIFY(!QFile::exists(client.cache(address + QStringLiteral(".dat"))));

        // The folder went away meanwhile: it comes back with the next fetch.
        QVERIFY(QDir(folder).removeRecursively());
        client.directory().LoadRemoteFileList(client.controls);
        QVERIFY(client.controls.files.contains(QStringLiteral("A.ZIP")));
        QVERIFY(client.server.ui.messages().isEmpty());

        for (const char* name : {"banlist", "filetypes", "serverlog", "downloadlog", "ips"}) {
            const QFileInfo cache(client.listCache(QLatin1String(name)));
            QCOMPARE(cache.absolutePath(), QFileInfo(folder).absoluteFilePath());
            QCOMPARE(cache.fileName(), QLatin1String(name) + QStringLiteral(".dat"));
        }
    }

    void remoteFileListFallsBackToTheEarlierCopy() {
        // Reachable, but files.htm cannot be fetched: the names come from the earlier copy.
        HttpFixtureServer peer;
        Client client;
        const QString address = peer.address();
        const QByteArray earlier =
            listPage({FilesEntryLine(address, QStringLiteral("OLD.TXT")),
                      "<P CLASS=MSONORMAL><A HREF=http://x/SHOUT.TXT>x</A></P>",
                      // Control and format characters are not shown.
                      "<p class=MsoNormal><a href=http://x/C%00T%0D%0AR%09L%E2%80%AE.ZIP>x</a></p>",
                      // A line over 64 KiB is passed over.
                      FilesEntryLine(address, QString(MaxEntryLineBytes, u'L'))});
        TempFolder scratch;
        QFile::copy(scratch.write(QStringLiteral("c"), earlier), client.listCache(address));
        client.controls.choose(address);
        client.directory().LoadRemoteFileList(client.controls);
        QCOMPARE(client.controls.pane.mid(1), pane({address + QStringLiteral("...unsuccessful."),
                                                    QStringLiteral("Populating files for ") +
                                                        address + QStringLiteral(" ...")}));
        QCOMPARE(client.controls.files,
                 QStringList({QStringLiteral("OLD.TXT"), QStringLiteral("CTRL.ZIP")}));

        // A file list holding only its template: nothing offered, nothing wrong.
        peer.setBody(QStringLiteral("/files.htm"), listPage({}));
        client.directory().LoadRemoteFileList(client.controls);
        QVERIFY(client.controls.files.isEmpty());
        QVERIFY(client.server.ui.messages().isEmpty());

        // Neither a fetch nor an earlier copy.
        HttpFixtureServer fresh;
        client.controls.choose(fresh.address());
        client.directory().LoadRemoteFileList(client.controls);
        QCOMPARE(client.server.ui.messages(),
                 QStringList{QStringLiteral("There was an error populating the files.")});
    }

    void serverWithoutItsFileListKeepsTheEarlierCopy() {
        // A server whose files.htm is not in its page store answers 404 (notfound.htm as the
        // body): a failed fetch, never an empty list.
        serving::Server peer;
        peer.add(QStringLiteral("NEW.ZIP"), "n");
        QFile::remove(peer.share.file(QStringLiteral("files.htm")));
        peer.reload(); // the page store is read before files.htm is written again
        QCOMPARE(parseReply(rawExchange(peer.port, "GET /files.htm HTTP/1.1\r\n\r\n")).status, 404);
        Client client;
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(peer.port);
        const QByteArray earlier = listPage({FilesEntryLine(address, QStringLiteral("OLD.TXT"))});
        QFile cache(client.listCache(address));
        QVERIFY(cache.open(QIODevice::WriteOnly) && cache.write(earlier) == earlier.size());
        cache.close();
        client.controls.choose(address);
        client.directory().LoadRemoteFileList(client.controls);
        QCOMPARE(client.controls.pane.mid(1), pane({address + QStringLiteral("...unsuccessful."),
                                                    QStringLiteral("Populating files for ") +
                                                        address + QStringLiteral(" ...")}));
        QCOMPARE(client.controls.files, QStringList{QStringLiteral("OLD.TXT")});
        QCOMPARE(readFileBytes(client.listCache(address)), earlier);
    }

    void unreachableServerWaitsOutTheFullDeadline() {
        Client client;
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(freeTcpPort());
        client.controls.choose(address);
        client.directory().setConnectSeconds(1);
        QElapsedTimer clock;
        clock.start();
        client.directory().LoadRemoteFileList(client.controls);
        // Only a made connection ends the test early; the refusal came at once.
        QVERIFY(clock.elapsed() >= 950);
        QCOMPARE(client.controls.pane, pane({QStringLiteral("Could not connect to ") + address +
                                             QStringLiteral(" bypassing...")}));
        QVERIFY(client.controls.files.isEmpty());
        QVERIFY(!QFile::exists(client.listCache(address)));
    }

    void hostileAddressNeverBecomesAPath() {
        Client client;
        TempFolder outside;
        const QString address =
            QStringLiteral("../") + QFileInfo(outside.path()).fileName() + QStringLiteral("/x");
        client.controls.choose(address);
        client.directory().LoadRemoteFileList(client.controls);
        QCOMPARE(client.controls.pane, pane({QStringLiteral("Could not connect to ") + address +
                                             QStringLiteral(" bypassing...")}));
        QVERIFY(QDir(outside.path()).isEmpty());
    }

    void addAndDeletePagesCarryTheOwnPort() {
        Client client;
        client.directory().setDirectoryServerAddress(QStringLiteral("dir.lan:8000"));
        const QString port = QString::number(client.server.port);
        client.directory().AddMeToServerList();
        client.directory().DeleteMeFromServerList();
        QCOMPARE(client.server.ui.texts(QStringLiteral("open")),
                 QStringList({QStringLiteral("http://dir.lan:8000/add.htm?port=") + port,
                              QStringLiteral("http://dir.lan:8000/delete.htm?port=") + port}));

        // On port 80 the plain pages.
        client.server.engine->listener().close();
        client.server.engine->settings().setValue(QStringLiteral("Port"), QStringLiteral("80"));
        QCOMPARE(client.directory().addMeUrl(), QStringLiteral("http://dir.lan:8000/add.htm"));
        QCOMPARE(client.directory().deleteMeUrl(),
                 QStringLiteral("http://dir.lan:8000/delete.htm"));
    }

    // The directory server is the setting DirectoryServer: missing, the built-in one; an address,
    // that one; empty, none (nothing is fetched or said of a directory, and there is nothing to
    // add this server to); not valid, none either, and the window says why.
    void directoryServerSetting_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("pane"); // of the server list, when no directory is asked
        QTest::newRow("unset") << false << QString() << DirectoryServerAddress() << QStringList();
        QTest::newRow("set") << true << QStringLiteral("dir.lan:8000")
                             << QStringLiteral("dir.lan:8000") << QStringList();
        QTest::newRow("empty: local network only")
            << true << QString() << QString() << QStringList();
        QTest::newRow("invalid: refused") << true << QStringLiteral("http://evil/x") << QString()
                                          << QStringList{QLatin1String(DirectoryTexts::Refused) +
                                                         QStringLiteral("http://evil/x")};
    }
    void directoryServerSetting() {
        QFETCH(bool, stored);
        QFETCH(QString, value);
        QFETCH(QString, asked);
        QFETCH(QStringList, pane);
        serving::Server server;
        if (stored)
            StoreDirectoryServer(value);
        PeerExchange peers(server.parts->peerSide()); // made after the setting, as at a start
        DirectoryClient& directory = peers.directory();
        QCOMPARE(directory.directoryServerAddress(), asked);
        QCOMPARE(ConfiguredDirectoryServer().address, asked);

        directory.AddMeToServerList();
        if (!asked.isEmpty()) {
            QCOMPARE(server.ui.texts(QStringLiteral("open")).value(0),
                     QStringLiteral("http://") + asked + QStringLiteral("/add.htm?port=") +
                         QString::number(server.port));
            return;
        }
        QVERIFY(server.ui.texts(QStringLiteral("open")).isEmpty());
        QCOMPARE(server.ui.messages(), QStringList{QLatin1String(DirectoryTexts::NoDirectory)});
        PlainTransferControls controls;
        directory.LoadServerList(controls);
        QCOMPARE(controls.pane, pane);
        QVERIFY(controls.servers.isEmpty());
        QVERIFY(!QFile::exists(server.program.file(QStringLiteral("ips.dat"))));
        QCOMPARE(server.ui.messages().size(), 1);
    }

    // Settings > Directory Server...: checked as a typed server address; an empty answer (Cancel
    // gives one too) means the local network only once confirmed. Stored and used at once.
    void chooseDirectoryServer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("confirm"); // -1: not asked
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("address") << QStringLiteral("[2001:db8::1]:8000") << -1 << true
                                 << QStringLiteral("[2001:db8::1]:8000") << QStringList();
        QTest::newRow("empty, confirmed") << QString() << 1 << true << QString() << QStringList();
        QTest::newRow("empty, declined")
            << QString() << 0 << false << DirectoryServerAddress() << QStringList();
        QTest::newRow("not valid")
            << QStringLiteral("dir.lan/list.htm?") << -1 << false << DirectoryServerAddress()
            << QStringList{QLatin1String(DirectoryTexts::NotValid)};
    }
    void chooseDirectoryServer() {
        QFETCH(QString, answer);
        QFETCH(int, confirm);
        QFETCH(bool, changed);
        QFETCH(QString, asked);
        QFETCH(QStringList, messages);
        Client client;
        client.server.ui.queueInput(answer);
        if (confirm >= 0)
            client.server.ui.queueYesNo(confirm == 1);
        client.directory().ChooseDirectoryServer();
        QCOMPARE(client.server.ui.texts(QStringLiteral("input")).size(), 1);
        QCOMPARE(client.server.ui.texts(QStringLiteral("question")).size(), confirm >= 0 ? 1 : 0);
        QCOMPARE(client.server.ui.messages(), messages);
        QCOMPARE(client.directory().directoryServerAddress(), asked);
        QCOMPARE(OpenSettingsStore().contains(QStringLiteral("Startup/DirectoryServer")), changed);
        QCOMPARE(ConfiguredDirectoryServer().address, asked);
        QCOMPARE(client.server.ui.unexpectedCalls(), 0);
    }

    // Servers found on the local network join the choice once, after what is there, and leave
    // it again without taking along an entry of the directory or one typed in.
    void serversFoundNearbyJoinAndLeaveTheChoice() {
        PlainTransferControls controls;
        controls.servers = {QStringLiteral("10.0.0.1"), QStringLiteral("typed.lan")};
        const LanServer listed{QStringLiteral("10.0.0.1"), QStringLiteral("A"), {}};
        const LanServer nearby{QStringLiteral("10.0.0.9:8080"), QStringLiteral("B"), {}};
        DirectoryClient::AddLanServer(controls, listed);
        DirectoryClient::AddLanServer(controls, nearby);
        DirectoryClient::AddLanServer(controls, nearby);
        QCOMPARE(controls.servers,
                 QStringList({QStringLiteral("10.0.0.1"), QStringLiteral("typed.lan"),
                              QStringLiteral("10.0.0.9:8080")}));
        QCOMPARE(controls.lanServers, QStringList{QStringLiteral("10.0.0.9:8080")});
        DirectoryClient::RemoveLanServer(controls, listed);
        DirectoryClient::RemoveLanServer(controls, nearby);
        QCOMPARE(controls.servers,
                 QStringList({QStringLiteral("10.0.0.1"), QStringLiteral("typed.lan")}));
    }

    void refreshReloadsTheShareFolder() {
        Client client;
        client.server.share.write(QStringLiteral("NEW.TXT"), "new");
        client.directory().RefreshServerDirectory();
        QVERIFY(readFileBytes(client.server.share.file(QStringLiteral("files.htm")))
                    .contains("/NEW.TXT>"));
        QCOMPARE(client.server.ui.shown().last().text,
                 QStringLiteral("Server directory refreshed."));
        QCOMPARE(client.server.ui.shown().last().icon, UserInteraction::Icon::Information);
    }
};

TAVLO_TEST_MAIN_CORE(TestDirectoryClient)
#include "test_directory_client.moc"
