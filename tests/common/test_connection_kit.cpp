#include "ChunkedSender.h"
#include "EventSocket.h"
#include "FileSender.h"
#include "PeerLoss.h"
#include "PhaseDeadline.h"
#include "RequestHead.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <climits>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

// What both servers build their connections from: a phase's deadline, the request head reader
// and the file sender (over a real loopback connection).
class TestConnectionKit : public QObject {
    Q_OBJECT

    enum class Phase { None, Reading, Sending };

    // One accepted loopback connection: the server's end is an EventSocket, the client's a plain
    // socket with a small receive buffer that reads only when the test says so.
    struct Link {
        EventSocket listener;
        EventSocket server;
        int client = -1;

        // The client's receive buffer; the default is small so that a sender soon has to wait.
        bool open(int receiveBuffer = 4096) {
            listener.setLocalPort(0);
            QObject::connect(&listener, &EventSocket::connectionRequest,
                             [this](qintptr id) { server.accept(id); });
            if (!listener.listen())
                return false;
            client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(listener.localPort());
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                return false;
            return QTest::qWaitFor(
                [this] { return server.state() == EventSocket::State::Connected; });
        }
        // Reads until `count` bytes have come or 20 s have passed, serving the event loop.
        QByteArray read(qsizetype count) {
            QByteArray got;
            char buf[65536];
            QDeadlineTimer deadline(20000);
            while (got.size() < count && !deadline.hasExpired()) {
                QCoreApplication::processEvents();
                const ssize_t n = ::recv(client, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0)
                    got.append(buf, n);
                else if (n == 0)
                    break;
                else
                    QTest::qWait(1);
            }
            return got;
        }
        ~Link() {
            if (client >= 0)
                ::close(client);
        }
    };

    static QByteArray pattern(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 4096) % 251);
        return bytes;
    }

private slots:
    void phaseRunsOutOnlyWithoutProgress() {
        PhaseDeadline<Phase> deadline(Phase::None);
        QVERIFY(!deadline.overdue(LLONG_MAX)); // no connection never runs out
        deadline.enter(Phase::Reading, 1000, 500);
        QVERIFY(!deadline.overdue(1499));
        QVERIFY(deadline.overdue(1500));
        deadline.extend(1400, 500); // progress just in time
        QVERIFY(!deadline.overdue(1899));
        QVERIFY(deadline.overdue(1900));
        deadline.enter(Phase::Sending, 2000, 100); // a new phase has its own time
        QCOMPARE(deadline.phase(), Phase::Sending);
        QVERIFY(!deadline.overdue(2099));
        deadline.end();
        QCOMPARE(deadline.phase(), Phase::None);
        QVERIFY(!deadline.overdue(LLONG_MAX));
    }

    // When a connection ends with its peer: an error always, a peer that has finished sending
    // only once no answer is under way to it, any other state never.
    void peerLoss_data() {
        QTest::addColumn<EventSocket::State>("state");
        QTest::addColumn<bool>("answerUnderWay");
        QTest::addColumn<bool>("ends");
        QTest::newRow("error, answer under way") << EventSocket::State::Error << true << true;
        QTest::newRow("finished sending, nothing to answer")
            << EventSocket::State::Closing << false << true;
        QTest::newRow("finished sending, answer under way")
            << EventSocket::State::Closing << true << false;
        QTest::newRow("connected, nothing to answer")
            << EventSocket::State::Connected << false << false;
    }
    void peerLoss() {
        QFETCH(EventSocket::State, state);
        QFETCH(bool, answerUnderWay);
        QFETCH(bool, ends);
        QCOMPARE(EndsWithItsPeer(state, answerUnderWay), ends);
    }

    void headReaderIsBoundedAndIndifferentToPieces_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("query");
        // 39 bytes, just as many as the reader below may hold.
        const QByteArray get = "GET /list.htm?x=1 HTTP/1.1\r\nHost: a\r\n\r\n";
        QList<QByteArray> bytes;
        for (const char c : get)
            bytes.append(QByteArray(1, c));
        const auto complete = int(RequestHead::Status::Complete);
        const auto tooLarge = int(RequestHead::Status::TooLarge);
        QTest::newRow("whole, at the limit")
            << QList<QByteArray>{get} << complete << "/list.htm" << QByteArray("x=1");
        QTest::newRow("a byte at a time") << bytes << complete << "/list.htm" << QByteArray("x=1");
        QTest::newRow("end split in two") << QList<QByteArray>{get.chopped(1), "\n"} << complete
                                          << "/list.htm" << QByteArray("x=1");
        QTest::newRow("bare line ends after blank lines")
            << QList<QByteArray>{"\r\n\n", "GET /a HTTP/1.0\n", "\n"} << complete << "/a"
            << QByteArray();
        QTest::newRow("past the limit, no end yet")
            << QList<QByteArray>{get.left(20), QByteArray(30, 'x')} << tooLarge << ""
            << QByteArray();
        QTest::newRow("end past the limit")
            << QList<QByteArray>{"GET /" + QByteArray(40, 'a') + " HTTP/1.1\r\n\r\n"} << tooLarge
            << "" << QByteArray();
        const auto malformed = int(RequestHead::Status::Malformed);
        QTest::newRow("five blank lines first")
            << QList<QByteArray>{"\r\n\r\n\r\nGET / HTTP/1.1\r\n\r\n"} << malformed << ""
            << QByteArray();
        // As soon as the fifth arrives, whatever follows it and however it is split.
        QTest::newRow("five blank lines first, in pieces")
            << QList<QByteArray>{"\r\n\r\n", "\rG"} << malformed << "" << QByteArray();
    }

    void headReaderIsBoundedAndIndifferentToPieces() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(QByteArray, query);
        RequestHeadReader reader(39);
        RequestHead head;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            head = reader.feed(pieces[i]);
            // Nothing is concluded before the piece that decides.
            if (i + 1 < pieces.size())
                QCOMPARE(int(head.status), int(RequestHead::Status::Incomplete));
        }
        QCOMPARE(int(head.status), status);
        QCOMPARE(head.path, path);
        QCOMPARE(head.query, query);
    }

    void fileSenderFeedsAReaderThatFallsBehind_data() {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        // Both far more than the connection's buffers hold, so the sender must wait for the
        // reader and resume where it stopped.
        QTest::newRow("whole file") << qint64(0) << qint64(-1);
        QTest::newRow("one range") << qint64(1000003) << qint64(9000000);
    }

    void fileSenderFeedsAReaderThatFallsBehind() {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        const QByteArray content = pattern(16 * 1024 * 1024);
        TempFolder dir;
        const QString path = dir.write(QStringLiteral("big.bin"), content);

        Link link;
        QVERIFY(link.open());
        const std::unique_ptr<FileSender> sender = FileSender::open(link.server, path);
        QVERIFY(sender);
        QCOMPARE(sender->fileSize(), qint64(content.size()));
        if (length >= 0)
            sender->limitTo(offset, length);
        const QByteArray expected =
            "HEAD\r\n" + (length >= 0 ? content.mid(offset, length) : content);
        link.server.sendData("HEAD\r\n"); // what is queued first leaves first
        connect(&link.server, &EventSocket::sendProgress, sender.get(), &FileSender::pump);
        qint64 handed = 0;
        connect(sender.get(), &FileSender::sent, this, [&](qint64 bytes) { handed += bytes; });
        QSignalSpy failed(sender.get(), &FileSender::failed);

        // The reader takes nothing: the sender fills the connection and waits.
        QTest::qWait(300);
        QVERIFY(handed > 0);
        QVERIFY(!sender->allQueued());
        QCOMPARE(sender->unqueued(), qint64(expected.size()) - 6 - handed);

        const QByteArray got = link.read(expected.size());
        QCOMPARE(got.size(), expected.size());
        // Compared whole: a failure would print megabytes.
        QVERIFY(got == expected);
        QVERIFY(sender->allQueued());
        QCOMPARE(handed, qint64(expected.size()) - 6);
        QCOMPARE(failed.count(), 0);
    }

    void fileSenderFailsWhenTheReaderVanishes() {
        const QByteArray content = pattern(16 * 1024 * 1024);
        TempFolder dir;
        const QString path = dir.write(QStringLiteral("big.bin"), content);

        Link link;
        QVERIFY(link.open());
        const std::unique_ptr<FileSender> sender = FileSender::open(link.server, path);
        QVERIFY(sender);
        QSignalSpy failed(sender.get(), &FileSender::failed);
        QTRY_VERIFY(sender->unqueued() < content.size());
        // Gone mid-transfer, with a reset.
        const linger abortive{1, 0};
        ::setsockopt(link.client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(link.client);
        link.client = -1;
        QTRY_VERIFY(failed.count() > 0);
        QVERIFY(!sender->allQueued());
    }

    // A body of many turns sent to a reader that keeps up: the system takes each piece at once,
    // so no progress report asks for the next turn; the sender must go on by itself.
    void chunkedSenderGoesOnPastItsTurnLimit() {
        struct Pieces : BodyProducer {
            QByteArray body = pattern(6 * ChunkedSender::TurnLimit + 12345);
            qsizetype at = 0;
            QByteArray next(qsizetype atMost) override {
                const QByteArray piece = body.mid(at, atMost);
                at += piece.size();
                return piece;
            }
            bool finished() const override { return at >= body.size(); }
        };
        Link link;
        QVERIFY(link.open(1024 * 1024));
        auto producer = std::make_unique<Pieces>();
        const QByteArray body = producer->body;
        ChunkedSender sender(link.server, std::move(producer));
        connect(&link.server, &EventSocket::sendProgress, &sender, &ChunkedSender::pump);
        QSignalSpy failed(&sender, &ChunkedSender::failed);

        QByteArray got;
        QDeadlineTimer deadline(20000);
        while (!got.endsWith("\r\n0\r\n\r\n") && !deadline.hasExpired())
            got += link.read(1);
        QVERIFY2(got.endsWith("\r\n0\r\n\r\n"), QByteArray::number(got.size()).constData());
        QVERIFY(sender.allQueued());
        QCOMPARE(failed.count(), 0);
        // Unframed, it is the body as made.
        QByteArray unframed;
        for (qsizetype at = 0;;) {
            const qsizetype lineEnd = got.indexOf("\r\n", at);
            QVERIFY(lineEnd > at);
            bool ok = false;
            const qsizetype size = got.mid(at, lineEnd - at).toLongLong(&ok, 16);
            QVERIFY(ok);
            if (size == 0)
                break;
            unframed += got.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
        QVERIFY(unframed == body);
    }

    // Small writes wait for the peer's acknowledgement of what went before only until a second
    // write comes: from then on, and before a file follows a head, they leave at once.
    void secondWritesLeaveAtOnce() {
        const auto noDelay = [](const EventSocket& socket) {
            int on = 0;
            socklen_t size = sizeof on;
            ::getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &on, &size);
            return on != 0;
        };
        Link link;
        QVERIFY(link.open());
        QVERIFY(!noDelay(link.server));
        link.server.sendData("first");
        QVERIFY(!noDelay(link.server));
        link.server.sendData("second");
        QVERIFY(noDelay(link.server));
        QCOMPARE(link.read(11), QByteArray("firstsecond"));

        TempFolder dir;
        const QString path = dir.write(QStringLiteral("f.bin"), "body");
        Link download;
        QVERIFY(download.open());
        download.server.sendData("HEAD\r\n");
        const std::unique_ptr<FileSender> sender = FileSender::open(download.server, path);
        QVERIFY(sender);
        QCOMPARE(download.read(10), QByteArray("HEAD\r\nbody"));
        QVERIFY(noDelay(download.server));
    }

    // A long file leaves in full segments only, and the connection is left as it was found:
    // when the file has gone, and when the download ends before that on a connection that
    // goes on (a last small piece held back would wait 200 ms). A short file is not held back.
    void fileSenderSendsLongFilesInFullSegments_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("readToTheEnd");
        QTest::newRow("long file, read whole") << qint64(8 * 1024 * 1024) << true;
        QTest::newRow("long file, dropped mid-way") << qint64(8 * 1024 * 1024) << false;
        QTest::newRow("short file") << FileSender::FullSegmentsAbove << true;
    }
    void fileSenderSendsLongFilesInFullSegments() {
        QFETCH(qint64, size);
        QFETCH(bool, readToTheEnd);
        const auto fullSegments = [](const EventSocket& socket) {
            int on = 0;
            socklen_t length = sizeof on;
            ::getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_CORK, &on, &length);
            return on != 0;
        };
        const QByteArray content = pattern(size);
        TempFolder dir;
        const QString path = dir.write(QStringLiteral("f.bin"), content);
        Link link;
        QVERIFY(link.open());
        std::unique_ptr<FileSender> sender = FileSender::open(link.server, path);
        QVERIFY(sender);
        connect(&link.server, &EventSocket::sendProgress, sender.get(), &FileSender::pump);
        const bool isLong = size > FileSender::FullSegmentsAbove;
        QTRY_VERIFY(sender->unqueued() < size);
        QCOMPARE(fullSegments(link.server), isLong && !sender->allQueued());
        if (readToTheEnd) {
            QVERIFY(link.read(size) == content);
            QVERIFY(sender->allQueued());
        } else {
            QVERIFY(!sender->allQueued());
            sender.reset();
        }
        QVERIFY(!fullSegments(link.server));
        // The connection goes on: a small answer after it leaves at once.
        link.server.sendData("next");
        if (readToTheEnd)
            QCOMPARE(link.read(4), QByteArray("next"));
    }

    void fileSenderOpensOnlyRegularFiles() {
        Link link;
        QVERIFY(link.open());
        TempFolder dir;
        QVERIFY(!FileSender::open(link.server, dir.path()));
        QVERIFY(!FileSender::open(link.server, dir.file(QStringLiteral("missing"))));
        QVERIFY(!FileSender::open(link.server, QStringLiteral("/dev/zero")));
    }
};

QTEST_GUILESS_MAIN(TestConnectionKit)
#include "test_connection_kit.moc"
