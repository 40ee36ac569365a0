// The main window as a user meets it: the menu tree, the panels that come and go with their
// toggles and the mouse, the counter resets, the tray icon, Help and About.
#include "AppSettings.h"
#include "LoadSequence.h"
#include "MainTray.h"
#include "ProgramVersion.h"
#include "RawClient.h"
#include "ScriptedInteraction.h"
#include "ScriptedStartupWindows.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerStartup.h"
#include "ServerWindows.h"
#include "TestEnvironment.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QtTest>

namespace {
QString text(const char* s) {
    return QString::fromLatin1(s);
}

// "a|b|c" as a list; "" as an empty one.
QStringList list(const char* items) {
    return text(items).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString setting(const char* key) {
    return AppSettings().value(text(key));
}

// The object names of a menu's entries in order (a submenu by its name + "Action").
QStringList entryNames(const QWidget* menu) {
    QStringList names;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    return names;
}

// Every entry of a menu and its submenus, depth first, as the user reads them: "File > Open >
// Server Log"; a separator is "-".
void collectTexts(const QWidget* menu, const QString& path, QStringList& out) {
    for (const QAction* action : menu->actions()) {
        // As the user reads them: a mnemonic's '&' is not shown.
        const QString entry = action->isSeparator()
                                  ? QStringLiteral("-")
                                  : QString(action->text()).remove(QLatin1Char('&'));
        const QString here = path.isEmpty() ? entry : path + QStringLiteral(" > ") + entry;
        out << here;
        if (action->menu())
            collectTexts(action->menu(), here, out);
    }
}

// A run of the program that asks nothing: settings of a later run, a share folder with one
// file to download, a free port.
struct Started {
    TempProgramFolder program;
    TempFolder share;
    ScriptedInteraction ui;
    ScriptedStartupWindows windows;
    ServerStartup startup{program.path(), ui, windows};
    quint16 port = freeTcpPort();

    explicit Started(const QMap<QString, QString>& extra = {}) {
        for (const char* name : {"files.htm", "files_blank.htm", "index.htm", "notfound.htm"})
            QFile::copy(program.file(text(name)), share.file(text(name)));
        share.write(QStringLiteral("a.zip"), QByteArray(3000, 'z'));
        AppSettings settings;
        settings.setValue(QStringLiteral("dir"), share.path());
        settings.setValue(QStringLiteral("ip"), QStringLiteral("10.0.0.5"));
        settings.setValue(QStringLiteral("Port"), QString::number(port));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    ~Started() { startup.shutdown(); }
    frmMain* window() { return startup.mainWindow(); }
    QString label(const char* name) { return window()->findChild<QLabel*>(text(name))->text(); }
};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { clearSettings(); }

    void menuTree();
    void menuTexts();
    void panels_data();
    void panels();
    void pinnedPanelsAreRestoredAtStartUp();
    void counterResetsCountOnFromZero();
    void trayIcon();
    void helpAndAbout();
};

void TestMainWindow::menuTree() {
    TempProgramFolder program;
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerWindows windows(parts);
    frmMain& window = windows.main();

    QCOMPARE(window.windowTitle(), QStringLiteral("Tavlo Web Server"));
    QCOMPARE(entryNames(window.menuBar()),
             list("mFileAction|mSettingsAction|mToolsAction|mInfoAction"));
    // Each menu's entries in order; the hit counter's own tree is the hit counter's test.
    const QList<std::pair<const char*, const char*>> menus{
        {"mMain", "mQuit"},
        {"mFile", "mOpenAction|mQuit_File"},
        {"mOpen", "mActiveConnections|mServerLog|mDownloadLog"},
        {"mSettings", "mAutoUpdate|mAllowUploading|mBanIPAddresses|mHideFileTypes|mIPAddress|"
                      "mShareFolder|mHitCounterAction|mDirectoryServer|mPinAction|mSkinsAction"},
        {"mPin", "mFileList|mToolbar"},
        {"mSkins", "mEnableSkinsAction|mDisable"},
        {"mEnableSkins", "mRandom|mUseCurrent"},
        {"mTools", "mAddMeToServerList|mDeleteMeFromServerList|mRefresh|mUpload|mSearch"},
        {"mInfo", "mConnectPhone|mHelp|mAbout"},
    };
    for (const auto& [name, entries] : menus) {
        auto* menu = window.findChild<QMenu*>(text(name));
        QVERIFY2(menu, name);
        QCOMPARE(entryNames(menu), list(entries));
    }

    // Captions and kinds: a submenu, a command, or a toggle that carries no mark yet.
    enum Kind { Submenu, Command, Toggle };
    const QList<std::tuple<const char*, const char*, Kind>> items{
        {"mMainAction", "Main", Submenu},
        {"mQuit", "Quit", Command},
        {"mFileAction", "File", Submenu},
        {"mOpenAction", "Open", Submenu},
        {"mActiveConnections", "Active Connections", Command},
        {"mServerLog", "Server Log", Command},
        {"mDownloadLog", "Download Log", Command},
        {"mQuit_File", "Quit", Command},
        {"mSettingsAction", "Settings", Submenu},
        {"mAutoUpdate", "Auto Update", Toggle},
        {"mAllowUploading", "Allow Uploading", Toggle},
        {"mBanIPAddresses", "Ban IP Addresses", Command},
        {"mHideFileTypes", "Hide/Unhide File Types", Command},
        {"mIPAddress", "Set IP Address", Command},
        {"mShareFolder", "Set Share Folder", Command},
        {"mHitCounterAction", "Hit Counter", Submenu},
        {"mDirectoryServer", "Directory Server...", Command},
        {"mPinAction", "Pin", Submenu},
        {"mFileList", "File List", Toggle},
        {"mToolbar", "Toolbar", Toggle},
        {"mSkinsAction", "Skins", Submenu},
        {"mEnableSkinsAction", "Enable", Submenu},
        {"mRandom", "Random", Toggle},
        {"mUseCurrent", "Use Current", Toggle},
        {"mDisable", "Disable", Toggle},
        {"mToolsAction", "Tools", Submenu},
        {"mAddMeToServerList", "Add Me To Server List", Command},
        {"mDeleteMeFromServerList", "Delete Me From Server List", Command},
        {"mRefresh", "Refresh Server Directory", Command},
        {"mUpload", "Upload/Download", Command},
        {"mSearch", "Search", Command},
        {"mInfoAction", "Info", Submenu},
        {"mConnectPhone", "Connect a Phone", Command},
        {"mHelp", "Help", Command},
        {"mAbout", "About Tavlo WebServer", Command},
    };
    for (const auto& [name, caption, kind] : items) {
        auto* action = window.findChild<QAction*>(text(name));
        QVERIFY2(action, name);
        QCOMPARE(QString(action->text()).remove(QLatin1Char('&')), text(caption));
        QCOMPARE(action->menu() != nullptr, kind == Submenu);
        QVERIFY2(action->isCheckable() == (kind == Toggle), name);
        QVERIFY2(!action->isChecked(), name);
        QVERIFY2(action->shortcut().isEmpty(), name);
        QVERIFY2(action->isEnabled(), name);
    }
}

void TestMainWindow::menuTexts() {
    Started run;
    QCOMPARE(run.startup.start(0), LoadResult::Loaded);
    QStringList texts;
    collectTexts(run.window()->menuBar(), QString(), texts);
    collectTexts(run.window()->findChild<QMenu*>(QStringLiteral("mMain")), QStringLiteral("Tray"),
                 texts);
    // The whole tree as the user reads it, every entry in its place.
    const char* const entries[] = {
        "File",
        "File > Open",
        "File > Open > Active Connections",
        "File > Open > Server Log",
        "File > Open > Download Log",
        "File > Quit",
        "Settings",
        "Settings > Auto Update",
        "Settings > Allow Uploading",
        "Settings > Ban IP Addresses",
        "Settings > Hide/Unhide File Types",
        "Settings > Set IP Address",
        "Settings > Set Share Folder",
        "Settings > Hit Counter",
        "Settings > Hit Counter > Enabled",
        "Settings > Hit Counter > Accumulate",
        "Settings > Hit Counter > Reset On Startup",
        "Settings > Hit Counter > Customize",
        "Settings > Hit Counter > Customize > Text",
        "Settings > Hit Counter > Customize > Text > Font",
        "Settings > Hit Counter > Customize > Text > Font > Default",
        "Settings > Hit Counter > Customize > Text > Font > Sans-Serif",
        "Settings > Hit Counter > Customize > Text > Font > Cursive",
        "Settings > Hit Counter > Customize > Text > Font > Fantasy",
        "Settings > Hit Counter > Customize > Text > Font > Monospace",
        "Settings > Hit Counter > Customize > Text > Color",
        "Settings > Hit Counter > Customize > Text > Color > Default",
        "Settings > Hit Counter > Customize > Text > Color > Black",
        "Settings > Hit Counter > Customize > Text > Color > White",
        "Settings > Hit Counter > Customize > Text > Color > Yellow",
        "Settings > Hit Counter > Customize > Text > Color > Green",
        "Settings > Hit Counter > Customize > Text > Color > Red",
        "Settings > Hit Counter > Customize > Text > Color > Blue",
        "Settings > Hit Counter > Customize > Text > Color > Orange",
        "Settings > Hit Counter > Customize > Text > Color > Purple",
        "Settings > Hit Counter > Customize > Text > Color > Silver",
        "Settings > Hit Counter > Customize > Text > Position",
        "Settings > Hit Counter > Customize > Text > Position > Left",
        "Settings > Hit Counter > Customize > Text > Position > Center",
        "Settings > Hit Counter > Customize > Text > Position > Right",
        "Settings > Hit Counter > Customize > Text > String",
        "Settings > Hit Counter > Enter Value",
        "Settings > Directory Server...",
        "Settings > Pin",
        "Settings > Pin > File List",
        "Settings > Pin > Toolbar",
        "Settings > Skins",
        "Settings > Skins > Enable",
        "Settings > Skins > Enable > Random",
        "Settings > Skins > Enable > Use Current",
        "Settings > Skins > Disable",
        "Tools",
        "Tools > Add Me To Server List",
        "Tools > Delete Me From Server List",
        "Tools > Refresh Server Directory",
        "Tools > Upload/Download",
        "Tools > Search",
        "Info",
        "Info > Connect a Phone",
        "Info > Help",
        "Info > About Tavlo WebServer",
        "Tray > Quit",
    };
    QStringList expected;
    for (const char* entry : entries)
        expected << text(entry);
    QCOMPARE(texts, expected);
}

// Steps: "move X Y" over the client area and "pane X Y" over the activity pane (pixels of
// each), or the name of a toggle to choose. Expected: the client area and Image4's left edge
// in pixels, and the two settings. With the file list out of view, Image4 ("Click To Minimize")
// stands right after the uploads counter (-1), and the strip is wide enough for it (width -1).
void TestMainWindow::panels_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("minimizeLeft");
    QTest::addColumn<QByteArray>("fileListSetting");
    QTest::addColumn<QByteArray>("toolbarSetting");

    const QSize design(336, 227), tall(-1, 267), wide(515, 227), both(515, 267);
    const int after = -1;
    // Lines: "IP Address:" starts at y 208, the activity pane ends at x 329.
    QTest::newRow("design size") << list("") << design << after << QByteArray() << QByteArray();
    QTest::newRow("below the line reveals the strip")
        << list("move 50 215") << tall << after << QByteArray() << QByteArray();
    QTest::newRow("back above hides it")
        << list("move 50 215|move 50 195") << design << after << QByteArray() << QByteArray();
    QTest::newRow("on the line nothing happens")
        << list("move 50 208") << design << after << QByteArray() << QByteArray();
    QTest::newRow("on the line a revealed strip stays")
        << list("move 50 215|move 50 208") << tall << after << QByteArray() << QByteArray();
    QTest::newRow("right of the pane reveals the list")
        << list("move 330 100") << wide << 480 << QByteArray() << QByteArray();
    QTest::newRow("back left hides it and moves the minimize picture")
        << list("move 330 100|move 300 195") << design << after << QByteArray() << QByteArray();
    QTest::newRow("on the right edge nothing happens")
        << list("move 329 195") << design << after << QByteArray() << QByteArray();
    QTest::newRow("both at once") << list("move 330 215") << both << 480 << QByteArray()
                                  << QByteArray();
    QTest::newRow("movement over the pane only hides")
        << list("move 330 215|pane 300 160") << design << after << QByteArray() << QByteArray();
    QTest::newRow("movement over the pane reveals nothing")
        << list("pane 320 168") << design << after << QByteArray() << QByteArray();
    QTest::newRow("Toolbar shows the strip and keeps it")
        << list("Toolbar|move 50 100") << tall << after << QByteArray() << QByteArray("True");
    QTest::newRow("Toolbar while revealed grows nothing")
        << list("move 50 215|Toolbar") << tall << after << QByteArray() << QByteArray("True");
    QTest::newRow("unchecked after that shrinks once")
        << list("move 50 215|Toolbar|Toolbar") << design << after << QByteArray()
        << QByteArray("False");
    QTest::newRow("File List shows the list and keeps it")
        << list("File List|move 100 100") << wide << 480 << QByteArray("True") << QByteArray();
    QTest::newRow("File List off again")
        << list("File List|File List") << design << after << QByteArray("False") << QByteArray();
    QTest::newRow("both pinned") << list("File List|Toolbar|move 10 10") << both << 480
                                 << QByteArray("True") << QByteArray("True");
    QTest::newRow("resting on Click To Minimize brings no list")
        << list("move 50 215|onto Image4") << tall << after << QByteArray() << QByteArray();
}

void TestMainWindow::panels() {
    QFETCH(QStringList, steps);
    QFETCH(QSize, client);
    QFETCH(int, minimizeLeft);
    QFETCH(QByteArray, fileListSetting);
    QFETCH(QByteArray, toolbarSetting);

    TempProgramFolder program;
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerEngine& engine = parts.engine;
    frmMain window(engine);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* area = window.centralWidget();
    auto* pane = window.findChild<QAbstractScrollArea*>(QStringLiteral("RichTextBox1"));
    // The pointer starts in the top-left corner (a move to where it already is is no move).
    QTest::mouseMove(area, QPoint(2, 2));

    for (const QString& step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("move") || words.first() == QLatin1String("pane")) {
            const QPoint at(words[1].toInt(), words[2].toInt());
            if (words.first() == QLatin1String("move"))
                QTest::mouseMove(area, at);
            else // what the pane reports is measured from its own corner
                QTest::mouseMove(pane->viewport(), pane->viewport()->mapFrom(pane, at));
        } else if (words.first() == QLatin1String("onto")) {
            auto* image = window.findChild<QLabel*>(words[1]);
            QTest::mouseMove(image, image->rect().center());
        } else {
            const char* name = step == QLatin1String("Toolbar") ? "mToolbar" : "mFileList";
            window.findChild<QAction*>(text(name))->trigger();
        }
        QCoreApplication::processEvents();
    }
    const QRect uploads = window.findChild<QLabel*>(QStringLiteral("Label10"))->geometry();
    const QRect minimize = window.findChild<QLabel*>(QStringLiteral("Image4"))->geometry();
    const int afterCounter = uploads.right() + 1 + 6;
    if (minimizeLeft < 0)
        minimizeLeft = afterCounter;
    if (client.width() < 0)
        client.setWidth(std::max(336, afterCounter + minimize.width()));
    QCOMPARE(area->size(), client);
    QCOMPARE(window.minimumSize(), window.maximumSize()); // the user cannot resize it
    QCOMPARE(minimize.x(), minimizeLeft);
    // Whenever the strip is in view, so are the counter and the picture, side by side.
    QVERIFY(!minimize.intersects(uploads));
    if (area->height() > 227) {
        QVERIFY(area->rect().contains(minimize));
        QVERIFY(area->rect().contains(uploads));
    }
    QCOMPARE(setting("FileList").toLatin1(), fileListSetting);
    QCOMPARE(setting("Toolbar").toLatin1(), toolbarSetting);
}

void TestMainWindow::pinnedPanelsAreRestoredAtStartUp() {
    Started run({{QStringLiteral("FileList"), QStringLiteral("True")},
                 {QStringLiteral("Toolbar"), QStringLiteral("True")}});
    QCOMPARE(run.startup.start(0), LoadResult::Loaded);
    QCOMPARE(run.window()->centralWidget()->size(), QSize(515, 267));
    QVERIFY(run.window()->findChild<QAction*>(QStringLiteral("mFileList"))->isChecked());
    QVERIFY(run.window()->findChild<QAction*>(QStringLiteral("mToolbar"))->isChecked());
    QCOMPARE(run.window()->tray().icon().toolTip(), ProgramVersion::trayTip());
}

void TestMainWindow::counterResetsCountOnFromZero() {
    Started run;
    QCOMPARE(run.startup.start(0), LoadResult::Loaded);
    const QByteArray get = "GET /a.zip HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < 2; ++i)
        QVERIFY(rawExchange(run.port, get).endsWith(QByteArray(3000, 'z')));
    QVERIFY(rawExchange(run.port, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 200"));
    QTRY_COMPARE(run.label("Label8"), QStringLiteral("2"));
    QVERIFY(run.label("Label2") != QLatin1String("0"));

    // Each picture resets its own counter; nothing is written to the settings.
    const QString storedHits = setting("HCCount");
    for (const auto& [image, label] : {std::pair{"Image1", "Label2"}, std::pair{"Image2", "Label8"},
                                       std::pair{"Image3", "Label10"}}) {
        QTest::mouseClick(run.window()->findChild<QLabel*>(text(image)), Qt::LeftButton);
        QCOMPARE(run.label(label), QStringLiteral("0"));
    }
    QCOMPARE(setting("HCCount"), storedHits);

    QVERIFY(rawExchange(run.port, get).endsWith(QByteArray(3000, 'z')));
    QTRY_COMPARE(run.label("Label8"), QStringLiteral("1"));
}

void TestMainWindow::trayIcon() {
    // A window of its own: choosing Quit here must not end the test's event loops.
    TempProgramFolder program;
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerEngine& engine = parts.engine;
    frmMain main(engine);
    frmMain* window = &main;
    window->show();
    window->addTrayIcon();
    MainTray& tray = window->tray();
    QCOMPARE(tray.shown(), QSystemTrayIcon::isSystemTrayAvailable());

    // "Click To Minimize": hidden where the tray can bring it back, minimised elsewhere.
    QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("Image4")), Qt::LeftButton);
    if (tray.shown())
        QVERIFY(!window->isVisible());
    else
        QTRY_VERIFY(window->isMinimized() || window->windowState() & Qt::WindowMinimized);

    // A left click brings it back in front, also when it was visible already.
    for (int i = 0; i < 2; ++i) {
        emit tray.icon().activated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
    }

    // A right click opens the tray menu: only "Quit", which ends the program.
    emit tray.icon().activated(QSystemTrayIcon::Context);
    auto* menu = window->findChild<QMenu*>(QStringLiteral("mMain"));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(entryNames(menu), list("mQuit"));
    QSignalSpy closing(window, &frmMain::closing);
    window->hide(); // as it is when the user works from the tray
    menu->actions().first()->trigger();
    QCOMPARE(closing.count(), 1);
    QVERIFY(!tray.shown());
}

void TestMainWindow::helpAndAbout() {
    Started run;
    QCOMPARE(run.startup.start(0), LoadResult::Loaded);
    run.window()->findChild<QAction*>(QStringLiteral("mHelp"))->trigger();
    QCOMPARE(run.ui.texts(QStringLiteral("open")),
             QStringList{run.program.file(QStringLiteral("help.htm"))});

    // About: the splash stands for 8 seconds while the server goes on answering.
    QElapsedTimer shown;
    shown.start();
    run.window()->findChild<QAction*>(QStringLiteral("mAbout"))->trigger();
    const auto splash = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(top) && top->isVisible())
                return true;
        return false;
    };
    QVERIFY(splash());
    QVERIFY(rawExchange(run.port, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").startsWith("HTTP/1.1 200"));
    QVERIFY(splash());
    QTRY_VERIFY_WITH_TIMEOUT(!splash(), 15000);
    QVERIFY2(shown.elapsed() >= 8000, qPrintable(QString::number(shown.elapsed())));
}

TAVLO_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
