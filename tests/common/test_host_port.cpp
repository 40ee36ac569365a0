// host:port as both programs split it: peers to connect to and addresses to listen on.
#include "HostPort.h"
#include "TestEnvironment.h"

#include <QTest>

Q_DECLARE_METATYPE(PortUse)

class TestHostPort : public QObject {
    Q_OBJECT
private slots:
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PortUse>("use");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("bracketed");
        QTest::addColumn<int>("port"); // -1: none named
        const PortUse connect = PortUse::Connect;
        const PortUse listen = PortUse::Listen;
        QTest::newRow("host alone") << "host.lan" << connect << true << "host.lan" << false << -1;
        QTest::newRow("host and port")
            << "10.0.0.5:8080" << connect << true << "10.0.0.5" << false << 8080;
        QTest::newRow("IPv6 alone") << "[::1]" << connect << true << "::1" << true << -1;
        QTest::newRow("IPv6 and port")
            << "[fe80::1]:81" << listen << true << "fe80::1" << true << 81;
        QTest::newRow("IPv4 tail in IPv6")
            << "[::ffff:10.0.0.5]:1" << connect << true << "::ffff:10.0.0.5" << true << 1;
        QTest::newRow("highest port") << "h:65535" << connect << true << "h" << false << 65535;
        QTest::newRow("port 0 to listen on")
            << "127.0.0.1:0" << listen << true << "127.0.0.1" << false << 0;
        QTest::newRow("port 0 to connect to") << "host:0" << connect << false << "" << false << 0;
        QTest::newRow("port 0 in brackets") << "[::1]:00" << connect << false << "" << false << 0;
        QTest::newRow("port too large") << "h:65536" << listen << false << "" << false << 0;
        QTest::newRow("six digits") << "h:000080" << listen << false << "" << false << 0;
        QTest::newRow("port not a number") << "h:8o" << connect << false << "" << false << 0;
        QTest::newRow("signed port") << "h:+80" << connect << false << "" << false << 0;
        QTest::newRow("empty port") << "h:" << listen << false << "" << false << 0;
        QTest::newRow("second colon") << "::1:8000" << listen << false << "" << false << 0;
        QTest::newRow("no closing bracket") << "[::1:80" << connect << false << "" << false << 0;
        QTest::newRow("text after bracket") << "[::1]x" << connect << false << "" << false << 0;
        QTest::newRow("IPv4 in brackets") << "[10.0.0.5]" << connect << false << "" << false << 0;
        QTest::newRow("zone") << "[fe80::1%eth0]:80" << listen << false << "" << false << 0;
        QTest::newRow("empty brackets") << "[]:80" << listen << false << "" << false << 0;
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(PortUse, use);
        QFETCH(bool, taken);
        QFETCH(QString, host);
        QFETCH(bool, bracketed);
        QFETCH(int, port);
        const std::optional<HostPort> split = SplitHostPort(text, use);
        QCOMPARE(split.has_value(), taken);
        if (split) {
            QCOMPARE(split->host, host);
            QCOMPARE(split->bracketed, bracketed);
            QCOMPARE(split->port ? int(*split->port) : -1, port);
        }
    }
};

TAVLO_TEST_MAIN_CORE(TestHostPort)
#include "test_host_port.moc"
