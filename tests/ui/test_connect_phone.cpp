/*
 * Tests the "Connect a Phone" feature on several levels. PhoneUrl turns the IP setting, the
 * listening port and the machine's address list into the URL a phone opens. AdvisePhoneAddress
 * proposes a better setting when the current one is loopback, unset or another machine's. The
 * frmConnectPhone window shows the address, the advice and QR codes, and the Info menu opens that
 * window. The codes are checked by saving each label's picture and reading it back with the
 * zbarimg command-line reader, so those checks are skipped on a machine without zbarimg.
 */
#include "PhoneAddress.h"
#include "QrCodeImage.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "frmConnectPhone.h"
#include "frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {
// An empty result means zbarimg is not on the search path; codesReadBackAsTheAddressShown checks
// this and skips.
QString zbarimg() {
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

// What a QR reader reads off the picture, as a phone's camera would.
QString decoded(const QImage& image) {
    // zbarimg reads from a file, so the picture is first written as a PNG in a temporary folder.
    // "-q" and "--raw" make it print only the decoded text, and trimming drops its trailing
    // newline.
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("code.png"));
    // A picture that cannot be written gives a marker text that no expected URL can equal, so the
    // comparison fails instead of passing on empty output.
    if (!image.save(path))
        return QStringLiteral("(not saved)");
    const serving::ToolRun run =
        serving::runTool(zbarimg(), {QStringLiteral("-q"), QStringLiteral("--raw"), path});
    return QString::fromUtf8(run.out).trimmed();
}

// The named label must exist, because findChild's result is used without a check; textOf relies on
// the same.
QImage codeOf(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QLatin1String(name))->pixmap().toImage();
}
QString textOf(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QLatin1String(name))->text();
}

// The addresses keep the given order, and order matters: the expected URLs depend on which usable
// address comes first.
QList<QHostAddress> addresses(std::initializer_list<const char*> texts) {
    QList<QHostAddress> list;
    for (const char* t : texts)
        list.append(QHostAddress(QLatin1String(t)));
    return list;
}
} // namespace

// Info > "Connect a Phone": the address a phone opens, and QR codes that read back as exactly
// the address shown under them.
class TestConnectPhone : public QObject {
    Q_OBJECT

private slots:
    void addressForAPhone_data() {
        QTest::addColumn<QString>("localIP");
        QTest::addColumn<int>("port");
        QTest::addColumn<QList<QHostAddress>>("machine");
        QTest::addColumn<QString>("url");
        const auto lan = addresses({"127.0.0.1", "::1", "fe80::1", "2001:db8::5", "192.0.2.9"});
        QTest::newRow("set, port 80") << "192.0.2.7" << 80 << lan << "http://192.0.2.7/";
        QTest::newRow("set, other port") << "192.0.2.7" << 8080 << lan << "http://192.0.2.7:8080/";
        QTest::newRow("set with its own port")
            << "192.0.2.7:8081" << 80 << lan << "http://192.0.2.7:8081/";
        QTest::newRow("host name") << "desk.lan" << 80 << lan << "http://desk.lan/";
        QTest::newRow("IPv6 set") << "[2001:db8::7]:8080" << 80 << lan
                                  << "http://[2001:db8::7]:8080/";
        QTest::newRow("empty: first IPv4 of the machine") << "" << 80 << lan << "http://192.0.2.9/";
        QTest::newRow("loopback: first IPv4 of the machine")
            << "127.0.0.1" << 8080 << lan << "http://192.0.2.9:8080/";
        QTest::newRow("localhost") << "localhost:8082" << 80 << lan << "http://192.0.2.9:8082/";
        QTest::newRow("IPv6 only, link-local skipped")
            << "" << 8080 << addresses({"::1", "fe80::2", "2001:db8::5"})
            << "http://[2001:db8::5]:8080/";
        QTest::newRow("nothing but loopback")
            << "" << 80 << addresses({"127.0.0.1"}) << "http://127.0.0.1/";
    }
    void addressForAPhone() {
        QFETCH(QString, localIP);
        QFETCH(int, port);
        QFETCH(QList<QHostAddress>, machine);
        QFETCH(QString, url);
        // The int column is narrowed to the quint16 port that PhoneUrl takes.
        QCOMPARE(PhoneUrl(localIP, quint16(port), machine), url);
    }

    // When the setting gives a phone dead links, and what to set instead.
    void adviceOnTheSetting_data() {
        QTest::addColumn<QString>("localIP");
        QTest::addColumn<int>("port");
        QTest::addColumn<QList<QHostAddress>>("machine");
        QTest::addColumn<QString>("advised"); // empty: no advice
        const auto lan = addresses({"127.0.0.1", "::1", "fe80::1", "192.0.2.9"});
        QTest::newRow("loopback with its port")
            << "127.0.0.1:18081" << 80 << lan << "192.0.2.9:18081";
        QTest::newRow("loopback, listening port") << "127.0.0.1" << 8080 << lan << "192.0.2.9:8080";
        QTest::newRow("localhost") << "localhost" << 80 << lan << "192.0.2.9";
        QTest::newRow("IPv6 loopback") << "[::1]:8081" << 80 << lan << "192.0.2.9:8081";
        QTest::newRow("another machine's") << "198.51.100.4" << 80 << lan << "192.0.2.9";
        QTest::newRow("unset") << "" << 80 << lan << "192.0.2.9";
        QTest::newRow("this machine's") << "192.0.2.9:18081" << 80 << lan << "";
        QTest::newRow("host name") << "desk.lan" << 80 << lan << "";
        QTest::newRow("IPv6 only")
            << "::1" << 80 << addresses({"::1", "2001:db8::5"}) << "[2001:db8::5]";
        QTest::newRow("nothing better to offer")
            << "127.0.0.1" << 80 << addresses({"127.0.0.1"}) << "";
    }
    void adviceOnTheSetting() {
        QFETCH(QString, localIP);
        QFETCH(int, port);
        QFETCH(QList<QHostAddress>, machine);
        QFETCH(QString, advised);
        const std::optional<PhoneAddressAdvice> advice =
            AdvisePhoneAddress(localIP, quint16(port), machine);
        // Absent advice is compared as an empty QString, which matches the empty "advised" column.
        QCOMPARE(advice ? advice->address : QString(), advised);
    }

    // A loopback setting: the window says so in one line and sets the address it shows the
    // way "Set IP Address" does, so files.htm and the home page carry it.
    void loopbackSettingIsPointedOut() {
        // The server listens on a port the system picked, so the expected texts are built from
        // server.port rather than fixed numbers.
        serving::Server server;
        const QString loopback = QStringLiteral("127.0.0.1:%1").arg(server.port);
        // The loopback value is set both on the share and in the saved "ip" setting, so the window
        // sees the same state a user's setting would leave.
        server.engine->share().setLocalIP(loopback);
        server.engine->settings().setValue(QStringLiteral("ip"), loopback);
        // The file gives files.htm a link whose address can be checked after the change.
        server.add(QStringLiteral("a.zip"), "a");
        frmConnectPhone window(*server.engine, server.parts->content, nullptr, [] {
            return addresses({"127.0.0.1", "192.0.2.9"});
        });
        window.show();
        auto* text = window.findChild<QLabel*>(QStringLiteral("adviceText"));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("adviceButton"));
        QVERIFY(text && button);
        QVERIFY(text->isVisible() && button->isVisible());
        QCOMPARE(text->text(), QStringLiteral("The IP address ") + loopback +
                                   QStringLiteral(" is a loopback address: the links in your "
                                                  "pages will not open on a phone."));
        const QString lan = QStringLiteral("192.0.2.9:%1").arg(server.port);
        QCOMPARE(button->text(), QStringLiteral("Set IP Address to ") + lan);
        // The shown site address already uses the advised LAN address before the button is
        // clicked.
        QCOMPARE(textOf(&window, "siteText"), QStringLiteral("http://") + lan + QLatin1Char('/'));

        // One click reports success once, saves the new "ip" setting and rewrites both files.htm
        // and index.htm with links on the LAN address. Afterwards the advice line and its button
        // are hidden.
        button->click();
        QCOMPARE(server.ui.messages(),
                 QStringList{QStringLiteral("IP address successfully changed.")});
        QCOMPARE(server.engine->settings().value(QStringLiteral("ip")), lan);
        QVERIFY(readFileBytes(server.share.file(QStringLiteral("files.htm")))
                    .contains(QByteArray("<a href=http://" + lan.toLatin1() + "/A.ZIP>")));
        QVERIFY(readFileBytes(server.share.file(QStringLiteral("index.htm")))
                    .contains(QByteArray("<a href=http://" + lan.toLatin1() + "/files.htm>")));
        QVERIFY(!text->isVisible() && !button->isVisible());
    }

    // The codes decode to the very texts under them, on port 80 and another; the upload page's
    // code is there only while uploading is allowed, and follows the switch while open.
    void codesReadBackAsTheAddressShown_data() {
        // The port is kept as text because it is stored as the "Port" setting value.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("site");
        QTest::newRow("port 80") << "80"
                                 << "http://192.0.2.7/";
        QTest::newRow("port 8080") << "8080"
                                   << "http://192.0.2.7:8080/";
    }
    void codesReadBackAsTheAddressShown() {
        if (zbarimg().isEmpty())
            QSKIP("zbarimg is not installed");
        QFETCH(QString, port);
        QFETCH(QString, site);
        // Settings are cleared before ServerParts is built, so values left by earlier tests do not
        // change the port or address shown.
        clearSettings();
        TempProgramFolder program;
        ScriptedInteraction ui;
        ServerParts parts(program.path(), ui);
        ServerEngine& engine = parts.engine;
        engine.settings().setValue(QStringLiteral("Port"), port);
        engine.share().setLocalIP(QStringLiteral("192.0.2.7"));
        // Uploading is allowed before the window opens, so the upload code is present from the
        // start.
        engine.uploadPolicy().setUploadingAllowed(true);
        frmConnectPhone window(engine, parts.content);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Connect a Phone"));
        QCOMPARE(textOf(&window, "siteText"), site);
        QCOMPARE(decoded(codeOf(&window, "siteCode")), site);
        QCOMPARE(textOf(&window, "uploadText"), site + QStringLiteral("upload.htm"));
        QCOMPARE(decoded(codeOf(&window, "uploadCode")), site + QStringLiteral("upload.htm"));
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("uploadOff"))->isVisible());

        // The window is left open while the engine changes. Turning uploading off swaps the upload
        // code for the "uploadOff" label, and a new local IP redraws the site code.
        engine.uploadPolicy().setUploadingAllowed(false);
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("uploadCode"))->isVisible());
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("uploadOff"))->isVisible());
        engine.share().setLocalIP(QStringLiteral("192.0.2.8"));
        QCOMPARE(decoded(codeOf(&window, "siteCode")),
                 QString(site).replace(QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.8")));
    }

    // A text too long for any QR code gives no picture rather than a wrong one.
    void tooLongForACode() {
        // 8000 bytes exceed what the largest QR code can hold, so the result must be a null image.
        // A short URL must still give a picture.
        QVERIFY(QrCodeImage(QByteArray(8000, 'a'), 4).isNull());
        QVERIFY(!QrCodeImage("http://x/", 4).isNull());
    }

    // The item sits in Info before Help and opens one window however often it is chosen.
    void infoMenuOpensOneWindow() {
        // Checks the Info menu by action object names in order, then triggers the item twice. The
        // visible top-level widgets named frmConnectPhone are counted to prove the second trigger
        // reuses the first window.
        serving::Server server;
        ServerWindows windows(*server.parts);
        frmMain& main = windows.main();
        auto* info = main.findChild<QMenu*>(QStringLiteral("mInfo"));
        QStringList items;
        for (QAction* action : info->actions())
            items << action->objectName();
        QCOMPARE(items, (QStringList{QStringLiteral("mConnectPhone"), QStringLiteral("mHelp"),
                                     QStringLiteral("mAbout")}));
        auto* item = main.findChild<QAction*>(QStringLiteral("mConnectPhone"));
        QCOMPARE(item->text(), QStringLiteral("Connect a Phone"));
        item->trigger();
        item->trigger();
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            open += widget->objectName() == QLatin1String("frmConnectPhone") && widget->isVisible();
        QCOMPARE(open, 1);
        // The server listens on a port the system picked: the address carries it.
        auto* window = main.findChild<frmConnectPhone*>();
        // The system-picked port is not 80, so the address must end with ":port/".
        QVERIFY(window->address().endsWith(QStringLiteral(":%1/").arg(server.port)));
        // No message box may have been shown while the window opened.
        QVERIFY(server.ui.shown().isEmpty());
    }
};

TAVLO_TEST_MAIN(TestConnectPhone)
#include "test_connect_phone.moc"
