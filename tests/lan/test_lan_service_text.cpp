// What a server announces on the local network and what is taken from another's announcement:
// names, addresses and TXT values, checked without a daemon.

#include "LanServiceText.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

using namespace LanServiceText;

class TestLanServiceText : public QObject {
    Q_OBJECT
private slots:
    void serverAddresses_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("address");
        QTest::newRow("ipv4, port 80") << "192.0.2.7" << 80 << "192.0.2.7";
        QTest::newRow("ipv4, other port") << "192.0.2.7" << 8080 << "192.0.2.7:8080";
        QTest::newRow("ipv6 bracketed") << "2001:db8::5" << 8081 << "[2001:db8::5]:8081";
        QTest::newRow("ipv6, port 80") << "2001:db8::5" << 80 << "[2001:db8::5]";
        QTest::newRow("ipv6 link-local: needs an interface") << "fe80::1" << 8080 << "";
        QTest::newRow("ipv6 with a scope") << "fe80::1%eth0" << 8080 << "";
        QTest::newRow("port 0") << "192.0.2.7" << 0 << "";
        QTest::newRow("not an address") << "../../etc" << 8080 << "";
        QTest::newRow("host name") << "evil.lan" << 8080 << "";
    }
    void serverAddresses() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, address);
        QCOMPARE(ServerAddress(host, quint16(port)), address);
    }

    void instanceNameFitsALabel() {
        QCOMPARE(InstanceName(QStringLiteral("alice-pc")),
                 QStringLiteral("Tavlo WebServer on alice-pc"));
        const QString longName = InstanceName(QString(80, QLatin1Char('h')));
        QCOMPARE(longName.toUtf8().size(), 63);
        // Cut between characters, never inside one.
        const QString wide = InstanceName(QString(40, QChar(0x00E9)));
        QVERIFY(wide.toUtf8().size() <= 63);
        QVERIFY(!wide.contains(QChar::ReplacementCharacter));
        QCOMPARE(QString::fromUtf8(wide.toUtf8()), wide);
    }

    void boundedValues_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("taken");
        QTest::newRow("build") << QByteArray("1.0.1") << "1.0.1";
        QTest::newRow("16 characters") << QByteArray("1234567890abcdef") << "1234567890abcdef";
        QTest::newRow("17 characters") << QByteArray("1234567890abcdefg") << "";
        QTest::newRow("markup") << QByteArray("<b>1</b>") << "";
        QTest::newRow("path") << QByteArray("../x") << "";
        QTest::newRow("nul") << QByteArray("1\0"
                                           "2",
                                           3)
                             << "";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void boundedValues() {
        QFETCH(QByteArray, value);
        QFETCH(QString, taken);
        QCOMPARE(BoundedValue(value), taken);
    }

    void shownNamesArePlainAndShort() {
        QCOMPARE(ShownName(QStringLiteral("Tavlo WebServer on a\x07\u202Eb")),
                 QStringLiteral("Tavlo WebServer on ab"));
        QCOMPARE(ShownName(QString(100, QLatin1Char('n'))).size(), 63);
    }
};

TAVLO_TEST_MAIN_CORE(TestLanServiceText)
#include "test_lan_service_text.moc"
