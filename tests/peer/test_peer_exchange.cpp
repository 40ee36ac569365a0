// The peer exchange as a user runs it: the shipped directory server, two servers that ask to be
// listed, and the Upload/Download window of one of them uploading a file to the other.

#include "DirectoryProcess.h"
#include "PeerExchange.h"
#include "ServingFixture.h"
#include "UrlDownload.h"
#include "frmUpload.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// A server with its peer exchange pointed at the directory.
struct Peer {
    serving::Server server;
    PeerExchange& peers{server.parts->peers};

    explicit Peer(const QString& directory) {
        peers.directory().setDirectoryServerAddress(directory);
        // files.htm is on disk before the page store is read, as at the program's start: the
        // directory lists a server only when its files.htm answers.
        server.reload();
    }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(server.port); }

    // "Add Me To Server List": the browser opens the page; here the test fetches it.
    bool addMe() {
        server.ui.clear();
        peers.directory().AddMeToServerList();
        const QStringList opened = server.ui.texts(QStringLiteral("open"));
        TempFolder scratch;
        return opened.size() == 1 &&
               DownloadUrlToFile(opened.first(), scratch.file(QStringLiteral("answer.htm")));
    }
};

QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}
} // namespace

class TestPeerExchange : public QObject {
    Q_OBJECT
private slots:
    void uploadBetweenTwoListedServers() {
        TempFolder directoryData;
        DirectoryProcess directory(directoryData.path(), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("300"));
        QVERIFY(directory.start());
        const QString directoryAddress =
            QStringLiteral("127.0.0.1:") + QString::number(directory.port());

        Peer sender(directoryAddress);
        Peer receiver(directoryAddress);
        receiver.server.engine->uploadPolicy().setUploadingAllowed(true);
        receiver.server.add(QStringLiteral("OFFERED.ZIP"), "offered");
        QVERIFY(sender.addMe());
        QVERIFY(receiver.addMe());

        TempFolder outbox;
        const QByteArray song = serving::bytesOfSize(300000);
        outbox.write(QStringLiteral("my song.zip"), song);
        outbox.write(QStringLiteral("other.zip"), "other");

        auto* window = new frmUpload(sender.peers, sender.server.ui, outbox.path());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        auto* servers = window->findChild<QComboBox*>(QStringLiteral("Combo1"));
        // Both are listed by the directory; the sender is never offered its own entry.
        QTRY_COMPARE_WITH_TIMEOUT(itemsOf(servers), QStringList({receiver.address()}), 20000);

        // Choosing the receiver lists what it offers.
        servers->setCurrentIndex(0);
        emit servers->activated(0);
        auto* remote = window->findChild<QListWidget*>(QStringLiteral("List1"));
        QTRY_VERIFY_WITH_TIMEOUT(remote->count() > 0, 10000);
        QCOMPARE(remote->findItems(QStringLiteral("OFFERED.ZIP"), Qt::MatchExactly).size(), 1);
        QVERIFY(remote->findItems(QStringLiteral("MY SONG.ZIP"), Qt::MatchExactly).isEmpty());

        auto* local = window->findChild<QListWidget*>(QStringLiteral("filList"));
        const QList<QListWidgetItem*> found =
            local->findItems(QStringLiteral("my song.zip"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        found.first()->setSelected(true);
        window->findChild<QPushButton*>(QStringLiteral("Command1"))->click();

        // The file stands in the receiver's share folder and files.htm, and in the list shown.
        QCOMPARE(readFileBytes(receiver.server.share.file(QStringLiteral("my song.zip"))), song);
        QVERIFY(receiver.server.filesPage().contains("/MY%20SONG.ZIP>"));
        QCOMPARE(remote->findItems(QStringLiteral("my song.zip"), Qt::MatchExactly).size(), 1);
        QVERIFY(sender.server.ui.messages().isEmpty());

        // Listed again, the receiver now offers it under its catalogued name.
        emit servers->activated(0);
        QTRY_COMPARE_WITH_TIMEOUT(
            remote->findItems(QStringLiteral("MY SONG.ZIP"), Qt::MatchExactly).size(), 1, 10000);
        window->close();
    }
};

TAVLO_TEST_MAIN(TestPeerExchange)
#include "test_peer_exchange.moc"
