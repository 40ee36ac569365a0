// The windows of the server program on their own: splash, licence agreement, share folder
// dialog and the main window's display of the engine.
#include "ActivityPane.h"
#include "AppSettings.h"
#include "ProgramVersion.h"
#include "ScriptedInteraction.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerWindows.h"
#include "ShareFolderChoice.h"
#include "SkinSelection.h"
#include "SkinTextures.h"
#include "TestEnvironment.h"
#include "WidgetStartupWindows.h"
#include "frmDirectory.h"
#include "frmEula.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {
// The skins' selection and textures without a program: nothing chosen, nothing drawn.
struct PlainSkins {
    // Members are built in declaration order: the selection needs the settings and the textures
    // need the selection, so reordering the fields would hand over an unbuilt object.
    AppSettings settings;
    SkinSelection selection{settings};
    SkinTextures textures{QString(), selection};
};

// Returns the first visible top-level widget of the given type, or null, by casting each top-level
// widget in turn.
template <typename Window> Window* openWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Runs the step once the event loop of a waiting call is running.
void whenShown(std::function<void()> step) {
    // A zero-delay timer fires only once control returns to an event loop, so the step must be
    // queued before the blocking call whose loop it runs in.
    QTimer::singleShot(0, qApp, std::move(step));
}

void click(QWidget* window, const char* button) {
    // click() behaves like a user's press and release, so the button's clicked handlers run.
    window->findChild<QPushButton*>(QLatin1String(button))->click();
}
} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private slots:
    void versionTexts_data();
    void versionTexts();
    void splashShowsPictureAndBuild();
    void splashStandsForItsTime();
    void licenceButtons_data();
    void licenceButtons();
    void shareFolderDecisions_data();
    void shareFolderDecisions();
    void shareFolderDialog_data();
    void shareFolderDialog();
    void shareFolderDialogFollowsTree();
    void mainWindowShowsEngine();
    void activityPaneKeepsEveryPieceInOrder();
    void activityPaneKeepsTheMostRecentEntries();
    void searchItemStartsTheSearchTool();
};

void TestWindows::versionTexts_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("build");
    // The second row shows that a two-digit minor prints as "10", with no zero padding.
    QTest::newRow("1.0.99") << 1 << 0 << 99 << QStringLiteral("Build 1.0.99");
    QTest::newRow("no leading zeros") << 2 << 10 << 3 << QStringLiteral("Build 2.10.3");
}

void TestWindows::versionTexts() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, build);
    TempProgramFolder program;
    frmSplash splash(program.file(QStringLiteral("splash.jpg")));
    // load replaces the label with the given build text; the tray tip is the product name followed
    // by that same build text.
    splash.load(ProgramVersion::buildText(major, minor, revision));
    QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("Label2"))->text(), build);
    QCOMPARE(ProgramVersion::trayTip(major, minor, revision),
             QStringLiteral("Tavlo WebServer ") + build);
}

void TestWindows::splashShowsPictureAndBuild() {
    TempProgramFolder program;
    frmSplash splash(program.file(QStringLiteral("splash.jpg")));
    // Without load, the label shows ProgramVersion::buildText() with its default arguments.
    QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
             ProgramVersion::buildText());
    QCOMPARE(splash.size(), QSize(302, 266));
    const Qt::WindowFlags flags = splash.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.windowType(), Qt::SplashScreen);
    // The picture's dark lower band shows through; without it the window would be white.
    const QImage shown = splash.grab().toImage();
    // The point (20, 250) lies near the bottom of the 302 by 266 window; a grey level under 60
    // means it is dark.
    QVERIFY(qGray(shown.pixel(20, 250)) < 60);

    frmSplash missing(program.file(QStringLiteral("no picture.jpg")));
    // With no picture file, that same point is plain white.
    QCOMPARE(QColor(missing.grab().toImage().pixel(20, 250)), QColor(Qt::white));
}

void TestWindows::splashStandsForItsTime() {
    TempProgramFolder program;
    bool shownWhileWaiting = false;
    // The timer fires at 300 ms, while showFor is still waiting, and records whether the splash
    // was open at that moment.
    QTimer::singleShot(300, qApp, [&] { shownWhileWaiting = openWindow<frmSplash>() != nullptr; });
    QElapsedTimer clock;
    clock.start();
    // showFor blocks for the given number of seconds: with 1, at least 1000 ms must pass, and no
    // splash may remain open afterwards.
    frmSplash::showFor(program.file(QStringLiteral("splash.jpg")), 1);
    QVERIFY(clock.elapsed() >= 1000);
    QVERIFY(shownWhileWaiting);
    QVERIFY(!openWindow<frmSplash>());
}

void TestWindows::licenceButtons_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Accept") << QStringLiteral("Command1") << true;
    QTest::newRow("Decline") << QStringLiteral("Command2") << false;
    // Closing with the close box gives the same result as Command1, Accept.
    QTest::newRow("close box counts as Accept") << QStringLiteral("close") << true;
}

void TestWindows::licenceButtons() {
    QFETCH(QString, action);
    QFETCH(bool, accepted);
    ScriptedInteraction ui;
    PlainSkins skins;
    WidgetStartupWindows windows(ui, QDir::tempPath(), skins.textures);
    QString paneText;
    whenShown([&] {
        frmEula* eula = openWindow<frmEula>();
        QVERIFY(eula);
        QCOMPARE(eula->windowTitle(), QStringLiteral("End User License Agreement"));
        // The design size, or larger where the platform's font needs more room.
        QVERIFY(eula->width() >= 321 && eula->height() >= 213);
        QCOMPARE(eula->findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
                 QStringLiteral("Accept"));
        QCOMPARE(eula->findChild<QPushButton*>(QStringLiteral("Command2"))->text(),
                 QStringLiteral("Decline"));
        // The pane's text is read while the dialog is still open, before the button or close box
        // ends it.
        paneText = eula->findChild<QTextEdit*>(QStringLiteral("RichTextBox1"))->toPlainText();
        if (action == QLatin1String("close"))
            eula->close();
        else
            click(eula, action.toLatin1().constData());
    });
    // showLicence blocks until the dialog ends; the queued step answers it.
    QCOMPARE(windows.showLicence(QStringLiteral("Terms <b>as text</b>")), accepted);
    // The markup comes back character for character, so the agreement is shown as plain text and
    // not as HTML.
    QCOMPARE(paneText, QStringLiteral("Terms <b>as text</b>"));
    QVERIFY(!openWindow<frmEula>());
}

void TestWindows::shareFolderDecisions_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("yes");
    // closes is whether the dialog should close; confirmed is whether a folder is handed back;
    // messages are the boxes shown.
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("Ok, Yes") << true << true << true << true << QStringList();
    // Answering No keeps the dialog open, confirms nothing and shows no message.
    QTest::newRow("Ok, No") << true << false << false << false << QStringList();
    QTest::newRow("Cancel") << false << false << true << false
                            << QStringList{QString::fromLatin1(ShareFolderChoice::NotChanged)};
}

void TestWindows::shareFolderDecisions() {
    QFETCH(bool, ok);
    QFETCH(bool, yes);
    QFETCH(bool, closes);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, messages);
    ScriptedInteraction ui;
    const QString folder = QStringLiteral("/srv/my share");
    // Only Ok asks the question, so a yes/no answer is queued only for Ok.
    if (ok)
        ui.queueYesNo(yes);

    const ShareFolderDecision decision =
        ok ? ShareFolderChoice::ok(ui, folder) : ShareFolderChoice::cancel(ui);

    QCOMPARE(decision.close, closes);
    QCOMPARE(decision.confirmed.has_value(), confirmed);
    if (confirmed)
        QCOMPARE(*decision.confirmed, folder);
    QCOMPARE(ui.messages(), messages);
    // The question repeats the folder as given, with two spaces before "Continue?".
    QCOMPARE(ui.texts(QStringLiteral("question")),
             ok ? QStringList{QStringLiteral(
                      "You have selected /srv/my share for the new share folder.  Continue?")}
                : QStringList());
}

void TestWindows::shareFolderDialog_data() {
    QTest::addColumn<QStringList>("steps"); // "Ok" with a queued answer, "Cancel", "close"
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("messageCount");
    // The first Ok is answered No and leaves the dialog open; the second is answered Yes and
    // confirms the chosen folder.
    QTest::newRow("Ok, No keeps it open; Ok, Yes confirms")
        << QStringList{QStringLiteral("Ok"), QStringLiteral("Ok")} << QList<bool>{false, true}
        << true << 0;
    QTest::newRow("Cancel") << QStringList{QStringLiteral("Cancel")} << QList<bool>{} << false << 1;
    // The close box ends the dialog with no folder and no message, unlike Cancel's single message.
    QTest::newRow("close box") << QStringList{QStringLiteral("close")} << QList<bool>{} << false
                               << 0;
}

void TestWindows::shareFolderDialog() {
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, confirmed);
    QFETCH(int, messageCount);
    ScriptedInteraction ui;
    for (bool answer : answers)
        ui.queueYesNo(answer);
    TempFolder start;
    // start is the folder the dialog opens on; chosen is set before the steps, so it is the folder
    // Ok confirms.
    TempFolder chosen;
    PlainSkins skins;
    WidgetStartupWindows windows(ui, start.path(), skins.textures);
    QStringList pathShown;
    whenShown([&] {
        frmDirectory* dialog = openWindow<frmDirectory>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select the Share folder"));
        pathShown << dialog->currentFolder();
        dialog->setCurrentFolder(chosen.path());
        for (const QString& step : steps) {
            QVERIFY(dialog->isVisible()); // every step but the last keeps it open
            if (step == QLatin1String("close"))
                dialog->close();
            else
                click(dialog, step == QLatin1String("Ok") ? "Command1" : "Command2");
        }
    });

    // chooseShareFolder blocks until the dialog closes, while the queued step runs its clicks
    // inside it.
    const std::optional<QString> result = windows.chooseShareFolder();

    QCOMPARE(pathShown, QStringList{start.path()});
    QCOMPARE(result.has_value(), confirmed);
    if (confirmed)
        QCOMPARE(*result, chosen.path());
    // Each Ok asks one question, so the number of questions equals the number of queued answers.
    QCOMPARE(ui.texts(QStringLiteral("question")).size(), int(answers.size()));
    QCOMPARE(ui.messages().size(), messageCount);
    QVERIFY(!openWindow<frmDirectory>());
}

void TestWindows::shareFolderDialogFollowsTree() {
    ScriptedInteraction ui;
    TempFolder root;
    // The folder of keep.txt, root/a/b/c, is three levels deep, so the tree must expand several
    // parents before it reaches it.
    const QString inner = QFileInfo(root.write(QStringLiteral("a/b/c/keep.txt"), "x")).path();
    frmDirectory dialog(ui, inner);
    dialog.show();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("dirList"));
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    // The start folder is selected and in view once the tree has read its parents.
    QTRY_COMPARE(model->filePath(tree->currentIndex()), inner);
    // In view: its row (the tree scrolls sideways for long names, so the row may run on).
    const auto rowInView = [tree] {
        const QRect row = tree->visualRect(tree->currentIndex());
        // The row must lie wholly inside the viewport from top to bottom, but only its left edge
        // has to be in view across.
        return row.top() >= 0 && row.bottom() < tree->viewport()->height() && row.left() >= 0 &&
               row.left() < tree->viewport()->width();
    };
    QTRY_VERIFY(rowInView());
    // Choosing another folder in the tree makes it the dialog's folder.
    tree->setCurrentIndex(model->index(root.path() + QStringLiteral("/a")));
    // Compared without retrying: changing the tree's current index updates the dialog's folder at
    // once.
    QCOMPARE(dialog.currentFolder(), root.path() + QStringLiteral("/a"));
    dialog.close();
}

void TestWindows::mainWindowShowsEngine() {
    TempFolder programFolder;
    ScriptedInteraction ui;
    ServerParts parts(programFolder.path(), ui);
    ServerEngine& engine = parts.engine;
    frmMain window(engine);
    // The window is set as the activity sink so that appended pieces reach its pane; the sink is
    // cleared at the end because the window is destroyed before the parts declared above it.
    engine.activity().setSink(&window);

    engine.activity().appendActivity(QStringLiteral("\r\n12:00:00 "), ActivityColour::Black);
    engine.activity().appendActivity(QStringLiteral("10.0.0.9"), ActivityColour::Red);
    engine.activity().appendActivity(QStringLiteral(" Connected:"), ActivityColour::Black);
    engine.activity().appendActivity(QStringLiteral("\r\nGET / HTTP/1.1\r\n"),
                                     ActivityColour::Blue);
    engine.share().setShareFolder(QStringLiteral("/srv/share"));
    engine.share().setLocalIP(QStringLiteral("10.0.0.5"));
    engine.counters().setHitCount(7);
    engine.counters().setDownloadCount(3);
    engine.counters().setUploadCount(12);

    auto* pane = window.findChild<ActivityPane*>(QStringLiteral("RichTextBox1"));
    QVERIFY(pane);
    // Each "\r\n" appears as "\n", and the pieces run on with nothing added between them.
    QCOMPARE(pane->toPlainText(),
             QStringLiteral("\n12:00:00 10.0.0.9 Connected:\nGET / HTTP/1.1\n"));
    const auto colourAt = [pane](const QString& piece) {
        // The position is one past the piece's start, so it falls inside the piece rather than on
        // its border with the text before it.
        return pane->colourAt(pane->toPlainText().indexOf(piece) + 1);
    };
    QCOMPARE(colourAt(QStringLiteral("10.0.0.9")), ActivityPane::colourOf(ActivityColour::Red));
    QCOMPARE(colourAt(QStringLiteral("Connected")), ActivityPane::colourOf(ActivityColour::Black));
    QCOMPARE(colourAt(QStringLiteral("GET")), ActivityPane::colourOf(ActivityColour::Blue));
    QCOMPARE(pane->toolTip(), QStringLiteral("Server Activity"));

    const auto label = [&](const char* name) {
        return window.findChild<QLabel*>(QLatin1String(name))->text();
    };
    QCOMPARE(label("Label5"), QStringLiteral("Working Directory:"));
    QCOMPARE(label("Label6"), QStringLiteral("/srv/share"));
    QCOMPARE(label("Label3"), QStringLiteral("IP Address:"));
    QCOMPARE(label("Label4"), QStringLiteral("10.0.0.5"));
    QCOMPARE(label("Label1"), QStringLiteral("Hits:"));
    QCOMPARE(label("Label2"), QStringLiteral("7"));
    QCOMPARE(label("Label7"), QStringLiteral("Downloads:"));
    QCOMPARE(label("Label8"), QStringLiteral("3"));
    QCOMPARE(label("Label9"), QStringLiteral("Uploads:"));
    QCOMPARE(label("Label10"), QStringLiteral("12"));
    QCOMPARE(window.centralWidget()->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(window.findChild<QListWidget*>(QStringLiteral("ListView1")));
    // Clearing the sink before the window goes out of scope leaves the engine with no pointer to a
    // destroyed window.
    engine.activity().setSink(nullptr);
}

// Entries that arrive in bursts, while the window is shown or hidden, all reach the pane in
// order and in their colours.
void TestWindows::activityPaneKeepsEveryPieceInOrder() {
    TempFolder programFolder;
    ScriptedInteraction ui;
    ServerParts parts(programFolder.path(), ui);
    ServerEngine& engine = parts.engine;
    frmMain window(engine);
    engine.activity().setSink(&window);
    auto* pane = window.findChild<ActivityPane*>(QStringLiteral("RichTextBox1"));
    QVERIFY(pane);
    const QList<ActivityColour> colours = {ActivityColour::Black, ActivityColour::Red,
                                           ActivityColour::Olive, ActivityColour::Blue,
                                           ActivityColour::Magenta};
    QString expected;
    int n = 0;
    const auto burst = [&](int pieces) {
        for (int i = 0; i < pieces; ++i, ++n) {
            // Some pieces hold several lines, as a request does.
            const QString lines = n % 3 ? QString() : QStringLiteral("\r\nHost: x\r\n\r\n");
            const QString text =
                QStringLiteral("\r\npiece %1 ").arg(n, 4, 10, QLatin1Char('0')) + lines;
            engine.activity().appendActivity(text, colours[n % colours.size()]);
            // The empty piece adds nothing to the expected text, so an empty append must leave the
            // pane unchanged.
            engine.activity().appendActivity(QString(), ActivityColour::Black);
            // The expected text goes through the same "\r\n" to "\n" change the pane shows.
            expected += QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
    };
    QSignalSpy laidOut(pane, &ActivityPane::laidOut);
    burst(40); // hidden: they wait for the pane to be shown
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    burst(40);
    QVERIFY(laidOut.wait()); // drawn in a frame before the next burst
    // A single piece followed by a burst of 39, after a frame has been drawn.
    burst(1);
    burst(39);
    window.hide();
    burst(40);
    // The text is checked both while the window is hidden and once it is shown again, and must be
    // complete both times.
    QCOMPARE(pane->toPlainText(), expected);
    window.show();
    QCOMPARE(pane->toPlainText(), expected);
    // All 160 pieces (40 + 40 + 1 + 39 + 40) keep their colour: piece 7 takes colours[7 % 5],
    // Olive.
    for (int i = 0; i < n; ++i) {
        const QString piece = QStringLiteral("piece %1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(pane->colourAt(expected.indexOf(piece) + 1),
                 ActivityPane::colourOf(colours[i % colours.size()]));
    }
    // The newest entry is in view.
    QTRY_COMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());

    // A counter that grows shows its new number at once and is never left cut off.
    auto* hits = window.findChild<QLabel*>(QStringLiteral("Label2"));
    QVERIFY(hits);
    engine.counters().setHitCount(1234567890);
    // The text changes at once; the width is retried below because it follows only after layout.
    QCOMPARE(hits->text(), QStringLiteral("1234567890"));
    QTRY_VERIFY(hits->width() >= hits->sizeHint().width());
    engine.activity().setSink(nullptr);
}

// A long run does not grow the pane for ever: it keeps the most recent entries.
void TestWindows::activityPaneKeepsTheMostRecentEntries() {
    TempFolder programFolder;
    ScriptedInteraction ui;
    ServerParts parts(programFolder.path(), ui);
    ServerEngine& engine = parts.engine;
    frmMain window(engine);
    engine.activity().setSink(&window);
    auto* pane = window.findChild<ActivityPane*>(QStringLiteral("RichTextBox1"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Each pass of the loop makes one entry from three appends, as the kept texts ending in the
    // "Connected" part show.
    const int entries = ActivityPane::EntryLimit + 50;
    for (int i = 0; i < entries; ++i) {
        engine.activity().appendActivity(QStringLiteral("\r\n1/2/2026 3:04:05 PM "),
                                         ActivityColour::Black);
        // i % 250 keeps the last part of the address between 0 and 249.
        engine.activity().appendActivity(QStringLiteral("10.0.0.%1").arg(i % 250),
                                         ActivityColour::Red);
        engine.activity().appendActivity(
            QStringLiteral(" Connected: %1").arg(i, 5, 10, QLatin1Char('0')),
            ActivityColour::Black);
        // Letting the event loop run once every 1000 entries makes the entries arrive in bursts
        // rather than in one unbroken run.
        if (i % 1000 == 0)
            QTest::qWait(1); // bursts, as connections come
    }
    const ActivityRing& kept = pane->entries();
    QCOMPARE(kept.count(), ActivityPane::EntryLimit);
    // Five-digit padding makes endsWith exact: the newest kept entry is number entries - 1.
    QVERIFY(kept.entry(kept.count() - 1)
                .text.endsWith(
                    QStringLiteral(" Connected: %1").arg(entries - 1, 5, 10, QLatin1Char('0'))));
    // With entries = EntryLimit + 50, the oldest kept entry is number 50 ("Connected: 00050"), so
    // entries 0 to 49 were dropped.
    QVERIFY(kept.entry(0).text.endsWith(
        QStringLiteral(" Connected: %1")
            .arg(entries - ActivityPane::EntryLimit, 5, 10, QLatin1Char('0'))));
    engine.activity().setSink(nullptr);
}

void TestWindows::searchItemStartsTheSearchTool() {
    TempFolder programFolder;
    ScriptedInteraction ui;
    ServerParts parts(programFolder.path(), ui);
    ServerWindows windows(parts);
    frmMain& window = windows.main();
    auto* tools = window.findChild<QMenu*>(QStringLiteral("mTools"));
    QStringList order;
    for (QAction* action : tools->actions())
        order.append(action->objectName());
    // The Tools menu must hold exactly these five actions, in this order, with Search last.
    QCOMPARE(order,
             QStringList({QStringLiteral("mAddMeToServerList"),
                          QStringLiteral("mDeleteMeFromServerList"), QStringLiteral("mRefresh"),
                          QStringLiteral("mUpload"), QStringLiteral("mSearch")}));
    auto* search = window.findChild<QAction*>(QStringLiteral("mSearch"));
    QCOMPARE(search->text(), QStringLiteral("Search"));
    const QString program = programFolder.file(QStringLiteral("search"));

    // Missing: the user is told, nothing is started.
    search->trigger();
    QCOMPARE(ui.messages(),
             QStringList{QStringLiteral("The search tool could not be started: ") + program});
    QVERIFY(ui.texts(QStringLiteral("process")).isEmpty());

    // Present: started from the program folder, without a box.
    ui.clear();
    // A shell script marked executable for its owner is enough for the tool to count as present.
    programFolder.write(QStringLiteral("search"), "#!/bin/sh\n");
    QFile(program).setPermissions(QFile::permissions(program) | QFileDevice::ExeOwner);
    search->trigger();
    QCOMPARE(ui.texts(QStringLiteral("process")), QStringList{program});
    QVERIFY(ui.messages().isEmpty());

    // Present but the system would not start it.
    ui.clear();
    // With processResult false, the scripted start fails, and exactly one message must follow.
    ui.processResult = false;
    search->trigger();
    QCOMPARE(ui.messages().size(), 1);
}

TAVLO_TEST_MAIN(TestWindows)
#include "test_windows.moc"
