// Which addresses from other machines' pages (or typed) may become hosts and file names.

#include "PeerAddress.h"
#include "TestEnvironment.h"

#include <QTest>

class TestPeerAddress : public QObject {
    Q_OBJECT
private slots:
    void addresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("IPv4") << "10.0.0.5" << true << "10.0.0.5" << 80;
        QTest::newRow("IPv4 with port") << "10.0.0.5:8080" << true << "10.0.0.5" << 8080;
        QTest::newRow("host name") << "my-host.lan" << true << "my-host.lan" << 80;
        QTest::newRow("IPv6") << "[::1]" << true << "::1" << 80;
        QTest::newRow("IPv6 with port") << "[fe80::1]:81" << true << "fe80::1" << 81;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("folder part") << "../../etc" << false << "" << 0;
        QTest::newRow("dot dot inside") << "a..b" << false << "" << 0;
        QTest::newRow("slash") << "10.0.0.5/x" << false << "" << 0;
        QTest::newRow("backslash") << "10.0.0.5\\x" << false << "" << 0;
        QTest::newRow("blank") << "my host" << false << "" << 0;
        QTest::newRow("leading dot") << ".hidden" << false << "" << 0;
        QTest::newRow("leading dash") << "-x" << false << "" << 0;
        QTest::newRow("user part") << "user@host" << false << "" << 0;
        QTest::newRow("port zero") << "host:0" << false << "" << 0;
        QTest::newRow("port too large") << "host:65536" << false << "" << 0;
        QTest::newRow("port not a number") << "host:8o" << false << "" << 0;
        QTest::newRow("empty port") << "host:" << false << "" << 0;
        QTest::newRow("bare IPv6") << "::1" << false << "" << 0;
        QTest::newRow("bracket not IPv6") << "[10.0.0.5]" << false << "" << 0;
        QTest::newRow("IPv6 zone") << "[fe80::1%eth0]" << false << "" << 0;
        QTest::newRow("text after bracket") << "[::1]x" << false << "" << 0;
        QTest::newRow("non-ASCII") << QStringLiteral("h\u00f6st") << false << "" << 0;
        QTest::newRow("markup") << "a<b" << false << "" << 0;
    }
    void addresses() {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<PeerAddress> address = ParsePeerAddress(text);
        QCOMPARE(address.has_value(), taken);
        QCOMPARE(IsPeerAddress(text), taken);
        if (address) {
            QCOMPARE(address->host, host);
            QCOMPARE(int(address->port), port);
        }
    }
};

TAVLO_TEST_MAIN_CORE(TestPeerAddress)
#include "test_peer_address.moc"
