#include "EventSocket.h"
#include "RawClient.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The socket component over real loopback connections.
class TestEventSocket : public QObject {
    Q_OBJECT

    // A listener whose connection requests are accepted by the lowest closed slot.
    struct Pool {
        EventSocket listener;
        EventSocket slot1;
        EventSocket slot2;
        bool refuse = false;
        QString addressDuringRequest;
        Pool() {
            listener.setLocalPort(0);
            QObject::connect(&listener, &EventSocket::connectionRequest, [this](qintptr id) {
                addressDuringRequest = listener.remoteHostIP();
                if (refuse)
                    return;
                EventSocket& s = slot1.state() == EventSocket::State::Closed ? slot1 : slot2;
                s.accept(id);
            });
        }
        quint16 port() const { return listener.localPort(); }
    };

private slots:
    void listensAndAcceptsThroughTheLifeOfAConnection() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        QCOMPARE(pool.listener.state(), EventSocket::State::Listening);
        QVERIFY(pool.port() != 0);
        QCOMPARE(pool.slot1.state(), EventSocket::State::Closed);

        QByteArray got;
        EventSocket::State stateDuringData = EventSocket::State::Error;
        QString peerDuringData;
        QObject::connect(&pool.slot1, &EventSocket::dataArrival, [&](qint64 bytes) {
            QVERIFY(bytes > 0);
            stateDuringData = pool.slot1.state();
            peerDuringData = pool.slot1.remoteHostIP();
            got += pool.slot1.getData();
            if (got.endsWith("\n")) {
                pool.slot1.sendData("pong");
            }
        });
        QObject::connect(&pool.slot1, &EventSocket::sendComplete, [&] { pool.slot1.close(); });

        RawClient client(pool.port(), "ping\n");
        QCOMPARE(client.waitForReply(), QByteArray("pong"));
        QCOMPARE(stateDuringData, EventSocket::State::Connected);
        QCOMPARE(pool.addressDuringRequest, QStringLiteral("127.0.0.1"));
        QCOMPARE(peerDuringData, QStringLiteral("127.0.0.1"));
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
        QCOMPARE(got, QByteArray("ping\n"));
        QCOMPARE(pool.slot1.bytesReceived(), qint64(5)); // kept until the slot is reused
        QCOMPARE(pool.slot1.state(), EventSocket::State::Closed);
        QCOMPARE(pool.listener.state(), EventSocket::State::Listening);
    }

    void peerHangUpLeavesClosingUntilClosedHere() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        {
            RawClient client(pool.port(), QList<RawClient::Step>{RawClient::send("x")}, 200);
            QTRY_COMPARE(pool.slot1.state(), EventSocket::State::Connected);
            client.waitForReply();
        }
        QTRY_COMPARE(pool.slot1.state(), EventSocket::State::Closing);
        QCOMPARE(pool.slot1.getData(), QByteArray("x"));
        QTest::qWait(100);
        QCOMPARE(pool.slot1.state(), EventSocket::State::Closing);
        pool.slot1.close();
        QCOMPARE(pool.slot1.state(), EventSocket::State::Closed);
    }

    // The loss is reported once, as it happens; a close from this side reports nothing.
    void connectionLostIsReportedOnceWhenThePeerGoes() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        int lost = 0;
        QObject::connect(&pool.slot1, &EventSocket::connectionLost, [&] {
            ++lost;
            QVERIFY(pool.slot1.state() == EventSocket::State::Closing ||
                    pool.slot1.state() == EventSocket::State::Error);
        });
        {
            RawClient client(pool.port(), QList<RawClient::Step>{RawClient::send("x")}, 200);
            QTRY_COMPARE(pool.slot1.state(), EventSocket::State::Connected);
            client.waitForReply();
        }
        QTRY_COMPARE(lost, 1);
        QTest::qWait(100);
        QCOMPARE(lost, 1);
        pool.slot1.close();

        RawClient held(pool.port(), QList<RawClient::Step>{RawClient::hold()}, 5000);
        QTRY_COMPARE(pool.slot1.state(), EventSocket::State::Connected);
        pool.slot1.close();
        held.release();
        held.waitForReply();
        QTest::qWait(50);
        QCOMPARE(lost, 1);
    }

    // A handler that waits in an event loop of its own (as a wait for the share's reading
    // does) still lets the other connections' events through: the connection accepted in the
    // same turn is read, and a reply's progress is reported, while it waits.
    void otherConnectionsGoOnWhileAHandlerWaitsInALoop() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        bool secondRead = false;
        bool reported = false;
        QObject::connect(&pool.slot2, &EventSocket::dataArrival, [&](qint64) {
            secondRead = true;
            pool.slot2.sendData("two");
        });
        QObject::connect(&pool.slot2, &EventSocket::sendComplete, [&] { reported = true; });
        bool seenInLoop = false;
        QObject::connect(&pool.slot1, &EventSocket::dataArrival, [&](qint64) {
            QEventLoop loop;
            QTimer giveUp;
            QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&pool.slot2, &EventSocket::sendComplete, &loop, &QEventLoop::quit);
            giveUp.start(5000);
            loop.exec();
            seenInLoop = secondRead && reported;
        });
        // Both connect and send before the listener's next turn: they are accepted together.
        int clients[2];
        for (int& fd : clients) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(pool.port());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::send(fd, "x", 1, 0), ssize_t(1));
        }
        QTRY_VERIFY(seenInLoop);
        for (int fd : clients)
            ::close(fd);
    }

    void unacceptedRequestIsRefused() {
        Pool pool;
        pool.refuse = true;
        QVERIFY(pool.listener.listen());
        RawClient client(pool.port(), "hello", 3000);
        client.waitForReply();
        QVERIFY(client.closedByServer() || client.resetByServer());
        QCOMPARE(pool.slot1.state(), EventSocket::State::Closed);
    }

    void progressThenCompletionForALargeSend() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        const QByteArray payload(3 * 1024 * 1024, 'z');
        qint64 sentTotal = 0;
        qint64 lastRemaining = -1;
        int completions = 0;
        QObject::connect(&pool.slot1, &EventSocket::dataArrival, [&] {
            pool.slot1.getData();
            pool.slot1.sendData(payload.left(1000));
            pool.slot1.sendData(payload.mid(1000));
        });
        QObject::connect(&pool.slot1, &EventSocket::sendProgress,
                         [&](qint64 sent, qint64 remaining) {
                             sentTotal += sent;
                             lastRemaining = remaining;
                         });
        QObject::connect(&pool.slot1, &EventSocket::sendComplete, [&] {
            ++completions;
            pool.slot1.close();
        });
        RawClient client(pool.port(), "go");
        const QByteArray reply = client.waitForReply();
        QCOMPARE(reply.size(), payload.size());
        QCOMPARE(reply, payload);
        QCOMPARE(sentTotal, qint64(payload.size()));
        QCOMPARE(lastRemaining, qint64(0));
        QCOMPARE(completions, 1);
    }

    void manyPiecesArriveInOrder() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        QByteArray got;
        QObject::connect(&pool.slot1, &EventSocket::dataArrival,
                         [&] { got += pool.slot1.getData(); });
        QList<RawClient::Step> steps;
        QByteArray expected;
        for (int i = 0; i < 40; ++i) {
            const QByteArray piece = "piece" + QByteArray::number(i) + ";";
            expected += piece;
            steps << RawClient::send(piece) << RawClient::pause(i % 5 == 0 ? 10 : 0);
        }
        RawClient client(pool.port(), steps, 300);
        client.waitForReply();
        QTRY_COMPARE(got, expected);
        QCOMPARE(pool.slot1.bytesReceived(), qint64(expected.size()));
    }

    void closedSocketIsReusedForTheNextConnection() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        int served = 0;
        QObject::connect(&pool.slot1, &EventSocket::dataArrival, [&] {
            pool.slot1.getData();
            pool.slot1.sendData("reply" + QByteArray::number(++served));
        });
        QObject::connect(&pool.slot1, &EventSocket::sendComplete, [&] { pool.slot1.close(); });
        QCOMPARE(rawExchange(pool.port(), "a"), QByteArray("reply1"));
        QCOMPARE(rawExchange(pool.port(), "b"), QByteArray("reply2"));
        QCOMPARE(pool.slot2.state(), EventSocket::State::Closed); // slot 1 served both
    }

    void closeAfterResponseReadsLateRequestBytesInsteadOfResetting() {
        // The server answers the first bytes at once; the rest of the request arrives after the
        // close. The client must still read the whole answer and see a clean end.
        Pool pool;
        QVERIFY(pool.listener.listen());
        const QByteArray answer(200000, 'a');
        QObject::connect(&pool.slot1, &EventSocket::dataArrival, [&] {
            pool.slot1.getData();
            if (pool.slot1.bytesQueued() == 0)
                pool.slot1.sendData(answer);
        });
        QObject::connect(&pool.slot1, &EventSocket::sendComplete, [&] { pool.slot1.close(); });
        RawClient client(pool.port(), QList<RawClient::Step>{RawClient::send("GET / HTTP/1.1\r\n"),
                                                             RawClient::pause(50),
                                                             RawClient::send("Host: x\r\n\r\n")});
        QCOMPARE(client.waitForReply().size(), answer.size());
        QVERIFY(client.closedByServer());
        QVERIFY(!client.resetByServer());
    }

    void outgoingConnectReachesConnectedAndRefusedReachesError() {
        Pool pool;
        QVERIFY(pool.listener.listen());
        EventSocket out;
        out.setRemoteHost(QStringLiteral("127.0.0.1"));
        out.setRemotePort(pool.port());
        out.connectToRemote();
        QVERIFY(out.state() >= EventSocket::State::ResolvingHost &&
                out.state() <= EventSocket::State::Connected);
        QTRY_COMPARE(out.state(), EventSocket::State::Connected);
        QByteArray got;
        QObject::connect(&pool.slot1, &EventSocket::dataArrival,
                         [&] { got += pool.slot1.getData(); });
        out.sendData("hi");
        QTRY_COMPARE(got, QByteArray("hi"));
        out.close();
        QCOMPARE(out.state(), EventSocket::State::Closed);

        EventSocket refused;
        refused.setRemoteHost(QStringLiteral("127.0.0.1"));
        refused.setRemotePort(freeTcpPort());
        refused.connectToRemote();
        QTRY_COMPARE(refused.state(), EventSocket::State::Error);
    }

    void listenFailsOnABusyPort() {
        EventSocket first;
        first.setLocalPort(0);
        QVERIFY(first.listen());
        EventSocket second;
        second.setLocalPort(first.localPort());
        QVERIFY(!second.listen());
        QVERIFY(!second.errorString().isEmpty());
    }

    void listensOnTheAddressItIsGiven_data() {
        QTest::addColumn<QHostAddress>("address");
        QTest::addColumn<bool>("takesIPv4");
        QTest::addColumn<bool>("takesIPv6");
        QTest::newRow("every address") << QHostAddress(QHostAddress::Any) << true << true;
        QTest::newRow("IPv4 loopback") << QHostAddress(QHostAddress::LocalHost) << true << false;
        QTest::newRow("IPv6 loopback")
            << QHostAddress(QHostAddress::LocalHostIPv6) << false << true;
    }
    void listensOnTheAddressItIsGiven() {
        QFETCH(QHostAddress, address);
        QFETCH(bool, takesIPv4);
        QFETCH(bool, takesIPv6);
        if (QTcpServer probe; !probe.listen(QHostAddress::LocalHostIPv6, 0))
            QSKIP("This machine has no IPv6 loopback address.");
        EventSocket listener;
        listener.setLocalAddress(address);
        listener.setLocalPort(0);
        QVERIFY2(listener.listen(), qPrintable(listener.errorString()));
        // The system completes the handshake from the backlog: no event loop is needed here.
        const auto connects = [&](const QHostAddress& to) {
            QTcpSocket client;
            client.connectToHost(to, listener.localPort());
            return client.waitForConnected(2000);
        };
        QCOMPARE(connects(QHostAddress(QHostAddress::LocalHost)), takesIPv4);
        QCOMPARE(connects(QHostAddress(QHostAddress::LocalHostIPv6)), takesIPv6);
    }
};

TAVLO_TEST_MAIN_CORE(TestEventSocket)
#include "test_event_socket.moc"
