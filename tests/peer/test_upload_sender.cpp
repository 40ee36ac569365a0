// The upload sender against receivers on loopback: a scripted one that records the bytes and
// answers as told, and a real server engine.

#include "PeerExchange.h"
#include "PlainTransferControls.h"
#include "ServingFixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// A receiver that records what arrives, answers the announcement as told and closes after "END".
class ScriptedReceiver : public QObject {
public:
    // Begin sends the bare go-ahead, BeginWithMore sends it with a trailing CRLF, Nothing stays
    // silent and Close drops the connection.
    enum class Answer { Begin, BeginWithMore, Nothing, Close };

    // Port 0 lets the system pick a free port; address() reads the port actually bound.
    explicit ScriptedReceiver(Answer answer) : answer_(answer) {
        server_.listen(QHostAddress::LocalHost, 0);
        // Drains every pending connection; parenting each socket to the receiver frees it with the
        // receiver, and counting them lets a test prove no new connection was made.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    QString address() const {
        return QStringLiteral("127.0.0.1:") + QString::number(server_.serverPort());
    }

    // Accumulates bytes across all reads and connections, so tests compare the whole byte stream
    // at once.
    QByteArray received;
    int connections = 0;

private:
    // The announcement "UPLOAD FILE||name||" is complete once two "||" have arrived; the receiver
    // answers only once, and after that it closes the link once the collected bytes end with
    // "END".
    void read(QTcpSocket* socket) {
        received += socket->readAll();
        if (!answered_ && received.count("||") >= 2) {
            answered_ = true;
            if (answer_ == Answer::Begin)
                socket->write("BEGINTRANSFER");
            else if (answer_ == Answer::BeginWithMore)
                socket->write("BEGINTRANSFER\r\n");
            else if (answer_ == Answer::Close)
                socket->close();
            // Returning here means the END check runs only on later reads, after the sender has
            // had the answer.
            return;
        }
        if (answered_ && received.endsWith("END"))
            socket->disconnectFromHost();
    }

    QTcpServer server_;
    Answer answer_;
    bool answered_ = false;
};

// Holds a server whose peer exchange does the uploading, plus controls that record the pane lines,
// sizes and remote file list the window would show.
struct Sender {
    serving::Server server;
    PeerExchange& peers{server.parts->peers};
    PlainTransferControls controls;
    TempFolder local;

    // Selected names are looked up in this folder, so tests write their files into local.
    Sender() { controls.folder = local.path(); }
    ScriptedInteraction& ui() { return server.ui; }
    // The checks right after each call rely on UploadBatch returning only once the whole batch is
    // done.
    void upload(const QString& address, const QStringList& names) {
        controls.choose(address);
        controls.localSelection = names;
        peers.uploads().UploadBatch(controls);
    }
};
} // namespace

class TestUploadSender : public QObject {
    Q_OBJECT
private slots:
    // Sizes are whole kilobytes rounded to nearest: 5000/1024 ≈ 4.88 shows "5 KB", 1535/1024 ≈
    // 1.499 shows "1 KB", 1572864/1024 is exactly 1536.
    void sendsTheFileAsAnnouncedPieces_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("kilobytes"); // what Label8 and, at the end, Label3 show
        QTest::newRow("three pieces, the last short") << 5000 << "5 KB";
        QTest::newRow("two whole pieces") << 4096 << "4 KB";
        QTest::newRow("empty") << 0 << "0 KB";
        QTest::newRow("just under one and a half kilobytes rounds down") << 1535 << "1 KB";
        QTest::newRow("one and a half megabytes") << 1572864 << "1536 KB";
    }
    void sendsTheFileAsAnnouncedPieces() {
        QFETCH(int, size);
        QFETCH(QString, kilobytes);
        const QByteArray data = serving::bytesOfSize(size);
        ScriptedReceiver receiver(ScriptedReceiver::Answer::Begin);
        Sender sender;
        sender.local.write(QStringLiteral("f.bin"), data);
        sender.upload(receiver.address(), {QStringLiteral("f.bin")});

        // The wire format is the announcement, the raw bytes, then "END", with no separators or
        // length.
        QCOMPARE(receiver.received, "UPLOAD FILE||f.bin||" + data + "END");
        QCOMPARE(sender.controls.pane,
                 QStringList({QStringLiteral("Waiting for response from remote machine..."),
                              QStringLiteral("Transferring f.bin to ") + receiver.address(),
                              QStringLiteral("File transfer complete... f.bin")}));
        QCOMPARE(sender.controls.currentFile, kilobytes);
        // An empty file leaves progress at "0" instead of "0 KB".
        QCOMPARE(sender.controls.progress, size ? kilobytes : QStringLiteral("0"));
        QCOMPARE(sender.controls.files, QStringList{QStringLiteral("f.bin")});
        QVERIFY(sender.ui().shown().isEmpty());

        // Now listed there: the same selection again is not sent.
        sender.controls.pane.clear();
        // The sent name was added to controls.files, so it now counts as present remotely and no
        // second connection opens.
        sender.upload(receiver.address(), {QStringLiteral("f.bin")});
        QCOMPARE(sender.controls.pane,
                 QStringList{QStringLiteral("Can not upload f.bin, file already exists.")});
        QCOMPARE(receiver.connections, 1);
    }

    void skipsNamesTheServerListsInAnyCase() {
        ScriptedReceiver receiver(ScriptedReceiver::Answer::Begin);
        Sender sender;
        sender.local.write(QStringLiteral("readme.txt"), "r");
        sender.local.write(QStringLiteral("new.txt"), "n");
        // The remote list holds "README.TXT", and "readme.txt" is still skipped, so names are
        // compared without regard to case.
        sender.controls.files = {QStringLiteral("README.TXT")};
        sender.upload(receiver.address(),
                      {QStringLiteral("readme.txt"), QStringLiteral("new.txt")});
        QCOMPARE(sender.controls.pane.first(),
                 QStringLiteral("Can not upload readme.txt, file already exists."));
        QCOMPARE(receiver.received, QByteArray("UPLOAD FILE||new.txt||nEND"));
    }

    void refusalIsReportedAtOnce() {
        // A real server that takes no uploads closes the connection instead of answering.
        serving::Server receiver;
        receiver.engine->uploadPolicy().setUploadingAllowed(false);
        Sender sender;
        sender.local.write(QStringLiteral("a.txt"), "a");
        sender.local.write(QStringLiteral("b.txt"), "b");
        // What a file sent before left: no size beside the next file's.
        sender.controls.currentFile = QStringLiteral("7 KB");
        sender.controls.progress = QStringLiteral("7 KB");
        sender.upload(QStringLiteral("127.0.0.1:") + QString::number(receiver.port),
                      {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        QCOMPARE(sender.controls.currentFile, QStringLiteral("0"));
        QCOMPARE(sender.controls.progress, QStringLiteral("0"));
        QCOMPARE(sender.controls.pane,
                 QStringList({QStringLiteral("Waiting for response from remote machine..."),
                              QStringLiteral("The remote machine refused the upload of a.txt."),
                              QStringLiteral("Waiting for response from remote machine..."),
                              QStringLiteral("The remote machine refused the upload of b.txt.")}));
        QVERIFY(sender.ui().shown().isEmpty()); // no reminder, no box
        // A refused file is not added to the remote list.
        QVERIFY(sender.controls.files.isEmpty());
        QVERIFY(!QFile::exists(receiver.share.file(QStringLiteral("a.txt"))));
    }

    void reminderAsksUntilTheUserGivesUp_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("no answer at all") << int(ScriptedReceiver::Answer::Nothing);
        // The go-ahead counts only as the whole of a received piece.
        QTest::newRow("go-ahead with more bytes") << int(ScriptedReceiver::Answer::BeginWithMore);
    }
    void reminderAsksUntilTheUserGivesUp() {
        QFETCH(int, answer);
        ScriptedReceiver receiver{ScriptedReceiver::Answer(answer)};
        Sender sender;
        // A one-second reminder keeps the test short; the queued yes keeps waiting after the first
        // reminder and the queued no cancels at the second.
        sender.peers.uploads().setReplyReminderSeconds(1);
        sender.local.write(QStringLiteral("f.bin"), "data");
        sender.ui().queueYesNo(true);
        sender.ui().queueYesNo(false);
        sender.upload(receiver.address(), {QStringLiteral("f.bin")});

        const QString reminder = QStringLiteral(
            "The remote machine has not responded to your upload transfer request.  Would you "
            "like to continue to wait for a response?");
        QCOMPARE(sender.ui().texts(QStringLiteral("question")), QStringList({reminder, reminder}));
        QCOMPARE(sender.ui().messages(),
                 QStringList{QStringLiteral("You have cancelled the file transfer.")});
        // Only the announcement went out: no file bytes follow a cancelled wait.
        QCOMPARE(receiver.received, QByteArray("UPLOAD FILE||f.bin||"));
        QCOMPARE(sender.peers.sckConnect().state(), EventSocket::State::Closed);
        QVERIFY(sender.controls.files.isEmpty());
    }

    void failuresBeforeAndDuringTheTransfer() {
        Sender sender;
        // No server chosen.
        sender.controls.localSelection = {QStringLiteral("x")};
        // controls.choose was never called, so there is no server and the batch stops with a
        // message.
        sender.peers.uploads().UploadBatch(sender.controls);
        QCOMPARE(sender.ui().messages(),
                 QStringList{QStringLiteral("Please select a server to upload to.")});

        // Nobody listening: one line from the attempt, one after the wait.
        const QString closed = QStringLiteral("127.0.0.1:") + QString::number(freeTcpPort());
        sender.upload(closed, {QStringLiteral("x")});
        const QString failed = QStringLiteral("Could not make connection to ") + closed;
        QCOMPARE(sender.controls.pane, QStringList({failed, failed}));

        // The local file has gone by the time of the go-ahead.
        ScriptedReceiver receiver(ScriptedReceiver::Answer::Begin);
        sender.ui().clear();
        // gone.bin was never written, so the go-ahead arrives but sending fails with "Error in
        // sendfile" and the socket is closed.
        sender.upload(receiver.address(), {QStringLiteral("gone.bin")});
        QCOMPARE(sender.ui().messages(), QStringList{QStringLiteral("Error in sendfile")});
        QVERIFY(!QFile::exists(sender.local.file(QStringLiteral("gone.bin"))));
        QCOMPARE(sender.peers.sckConnect().state(), EventSocket::State::Closed);
    }
};

TAVLO_TEST_MAIN_CORE(TestUploadSender)
#include "test_upload_sender.moc"
