// The Upload/Download window: its actions on plain controls (download batch, size read-out,
// Delete key, servers typed in), the window on its widgets, and the Tools menu items that open
// it.

#include "EntryLines.h"
#include "HttpFixtureServer.h"
#include "PeerExchange.h"
#include "PlainTransferControls.h"
#include "ScriptedInteraction.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerWindows.h"
#include "TestEnvironment.h"
#include "TransferWindowActions.h"
#include "Twips.h"
#include "frmMain.h"
#include "frmUpload.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace std::chrono_literals;

namespace {
// Prompt the add action must show exactly once, checked through the scripted interaction's "input"
// texts in serversTypedIn.
const QString kAddPrompt =
    QStringLiteral("Enter the remote IP address. (If not on public server list)");
// Prompt for the delete action, compared the same way as kAddPrompt.
const QString kDeletePrompt = QStringLiteral("Enter the remote IP address to delete from list.");
// Message expected when Delete meets a selected name whose file is already gone; it is shown once
// for "gone.txt" in the "Delete, Yes" row.
const QString kDeleteError = QStringLiteral("There was an error deleting the file.");

// Wires the actions under test to a scripted interaction and recorded plain controls. Member order
// matters: `actions` takes references to `controls` and `ui`, which are declared and therefore
// constructed before it.
struct Actions {
    ScriptedInteraction ui;
    PlainTransferControls controls;
    TransferWindowActions actions{controls, ui};

    // The download pause shrinks to 1ms so batches finish quickly; downloadBatchDuringItsWaits and
    // closingWhileAnOperationWaits raise it to 50ms to act during the pause.
    Actions() { actions.downloadPause = 1ms; }
};

// Lays out a file of the given size by resizing it rather than writing bytes. Any failure aborts
// the whole run through qFatal, so no test goes on with a missing fixture. Returns the full path.
QString makeFile(const TempFolder& folder, const QString& name, qint64 size) {
    QFile file(folder.file(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        qFatal("cannot lay out a test file");
    return file.fileName();
}

// Builds a directory page in the entry-line form: an html/body head, one ListEntryLine per
// address, then the tail. Every line ends in CRLF. With no addresses only the head and tail
// remain.
QByteArray listPage(const QStringList& addresses) {
    QByteArray page = "<html>\r\n<body>\r\n";
    for (const QString& address : addresses)
        page += ListEntryLine(address) + "\r\n";
    return page + "</body>\r\n</html>\r\n";
}

// Object names of the visible upload windows. Hidden or closing ones are skipped, so
// toolsMenuOpensOneWindow can count what the user would actually see.
QStringList visibleUploadWindows() {
    QStringList found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<frmUpload*>(widget) && widget->isVisible())
            found << widget->objectName();
    return found;
}

// First visible upload window among the top-level widgets, or nullptr when none is shown.
frmUpload* openUploadWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<frmUpload*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Looks a control up by object name and stops the run with qFatal when it is absent, so a renamed
// control fails loudly instead of crashing on a null pointer. Some calls use it only to assert
// that a control exists.
template <typename T> T* child(QWidget* window, const char* name) {
    auto* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("control %s is missing", name);
    return found;
}

// A server engine and its peer exchange over a temporary program folder, with the directory
// pointed at a local fixture.
struct Peers {
    // Declaration order is construction order here: the program folder and `ui` must exist before
    // `parts` uses them, and `engine` and `peers` are taken from `parts`, so they come after it.
    TempFolder program;
    ScriptedInteraction ui;
    ServerParts parts{program.path(), ui};
    ServerEngine& engine = parts.engine;
    PeerExchange peers{parts.peerSide()};
    HttpFixtureServer directory;

    // Points the peer exchange's directory at the local fixture, so any list fetch the window
    // makes hits `directory` rather than a real server.
    Peers() { peers.directory().setDirectoryServerAddress(directory.address()); }
};
} // namespace

// Each private slot is one QtTest case. A slot with a matching _data slot runs once per row that
// the _data slot adds.
class TestUploadWindow : public QObject {
    Q_OBJECT
private slots:
    void localFilePath_data();
    void localFilePath();
    void selectedSize_data();
    void selectedSize();
    void selectedSizeOfAVanishedFile();
    void localFileKeys_data();
    void localFileKeys();
    void downloadBatch_data();
    void downloadBatch();
    void downloadBatchDuringItsWaits();
    void serversTypedIn_data();
    void serversTypedIn();
    void windowControls();
    void windowAtWork();
    void closingWhileAnOperationWaits();
    void toolsMenuOpensOneWindow();
};

// The folder and the name are joined with one slash. At the root, "/" and "A.ZIP" give "/A.ZIP",
// not "//A.ZIP".
void TestUploadWindow::localFilePath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::newRow("folder") << QStringLiteral("/home/u") << QStringLiteral("/home/u/A.ZIP");
    QTest::newRow("root, no second slash") << QStringLiteral("/") << QStringLiteral("/A.ZIP");
}

void TestUploadWindow::localFilePath() {
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QCOMPARE(LocalFilePath(folder, QStringLiteral("A.ZIP")), path);
}

// A megabyte here is 1048576 bytes, shown with three decimals and no leading zero below one.
// Worked examples: 1000/1048576 ≈ 0.00095 → .001; 524 ≈ 0.0004997 → .000; 525 ≈ 0.0005007 → .001.
// Each file is rounded before summing: 400 bytes gives .000 twice, whereas 800 bytes together
// would have shown .001. 10485760 + 1048576 is 10 + 1 = 11.000 MB.
void TestUploadWindow::selectedSize_data() {
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QString>("text");
    QTest::newRow("two files of 1.5 MB")
        << QList<qint64>{1572864, 1572864} << QStringLiteral("3.000 MB");
    QTest::newRow("1,000 bytes") << QList<qint64>{1000} << QStringLiteral(".001 MB");
    QTest::newRow("nothing selected") << QList<qint64>{} << QStringLiteral(".000 MB");
    QTest::newRow("each file rounded before adding")
        << QList<qint64>{400, 400} << QStringLiteral(".000 MB");
    QTest::newRow("just under half a thousandth")
        << QList<qint64>{524} << QStringLiteral(".000 MB");
    QTest::newRow("half a thousandth rounds up") << QList<qint64>{525} << QStringLiteral(".001 MB");
    QTest::newRow("two digits") << QList<qint64>{10485760, 1048576} << QStringLiteral("11.000 MB");
}

// Only names put into localSelection count. The extra 5,000,000-byte file lies in the same folder
// but is never selected, so it must not change the sum. A successful read-out shows no message.
void TestUploadWindow::selectedSize() {
    QFETCH(QList<qint64>, sizes);
    QFETCH(QString, text);
    TempFolder local;
    Actions a;
    a.controls.folder = local.path();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("file %1.bin").arg(i);
        makeFile(local, name, sizes[i]);
        a.controls.localSelection << name;
    }
    makeFile(local, QStringLiteral("not selected.bin"), 5000000);
    a.actions.ShowSelectedSize();
    QCOMPARE(a.controls.selectedSize, text);
    QVERIFY(a.ui.shown().isEmpty());
}

void TestUploadWindow::selectedSizeOfAVanishedFile() {
    TempFolder local;
    Actions a;
    a.controls.folder = local.path();
    makeFile(local, QStringLiteral("A.ZIP"), 1000);
    a.controls.localSelection = {QStringLiteral("A.ZIP"), QStringLiteral("gone.zip")};
    a.controls.selectedSize = QStringLiteral("1.000 MB");
    a.actions.ShowSelectedSize();
    QCOMPARE(a.ui.messages(), {QStringLiteral("There was an error calculating the file size.")});
    QCOMPARE(a.controls.selectedSize, QStringLiteral("0"));
}

// The selection is a.txt, gone.txt and b.txt. Delete answered Yes removes the two real files,
// leaving c.txt, reports the error once for gone.txt and refreshes once. Answered No, it deletes
// nothing and refreshes nothing. Any other key asks nothing, yet still refreshes the list once.
void TestUploadWindow::localFileKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("refreshes");
    const QStringList all{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                          QStringLiteral("c.txt")};
    // The selection holds a.txt, b.txt and a name whose file is already gone.
    QTest::newRow("Delete, Yes") << int(Qt::Key_Delete) << true
                                 << QStringList{QStringLiteral("c.txt")}
                                 << QStringList{kDeleteError} << 1;
    QTest::newRow("Delete, No") << int(Qt::Key_Delete) << false << all << QStringList{} << 0;
    QTest::newRow("another key") << int(Qt::Key_A) << false << all << QStringList{} << 1;
}

// A Yes/No answer is queued only for Delete. The unexpectedCalls check then fails the row if any
// other prompt was raised, or if another key asked a question.
void TestUploadWindow::localFileKeys() {
    QFETCH(int, key);
    QFETCH(bool, yes);
    QFETCH(QStringList, left);
    QFETCH(QStringList, messages);
    QFETCH(int, refreshes);
    TempFolder local;
    Actions a;
    a.controls.folder = local.path();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        makeFile(local, QLatin1String(name), 10);
    a.controls.localSelection = {QStringLiteral("a.txt"), QStringLiteral("gone.txt"),
                                 QStringLiteral("b.txt")};
    if (key == Qt::Key_Delete)
        a.ui.queueYesNo(yes);

    a.actions.LocalFileKeyPressed(key);

    QCOMPARE(QDir(local.path()).entryList(QDir::Files, QDir::Name), left);
    QCOMPARE(a.ui.messages(), messages);
    QCOMPARE(a.controls.localRefreshes, refreshes);
    QCOMPARE(a.ui.texts(QStringLiteral("question")),
             key == Qt::Key_Delete ? QStringList{QStringLiteral("Delete selected files?")}
                                   : QStringList{});
    QCOMPARE(a.ui.unexpectedCalls(), 0);
}

// Rows trace the batch. Files open in list order and the port is kept. In the address, names are
// percent-encoded (space %20, '#' %23, '?' %3F, the UTF-8 bytes of é as %C3%A9), while the pane
// shows them raw. When the first open fails, the batch stops after A.ZIP with one error, no pane
// line and no refresh. With no server chosen, nothing is opened.
void TestUploadWindow::downloadBatch_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("pane");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("refreshes");
    // Built from UTF-8 bytes so the name holds a real non-ASCII character, which the first row
    // expects to see encoded byte by byte.
    const QString cafe = QString::fromUtf8("caf\xc3\xa9.mp3");
    QTest::newRow("in list order, names encoded")
        << QStringList{QStringLiteral("A.ZIP"), QStringLiteral("MY SONG.MP3"),
                       QStringLiteral("a#b?.txt"), cafe}
        << QStringLiteral("10.0.0.5:8080") << true
        << QStringList{QStringLiteral("http://10.0.0.5:8080/A.ZIP"),
                       QStringLiteral("http://10.0.0.5:8080/MY%20SONG.MP3"),
                       QStringLiteral("http://10.0.0.5:8080/a%23b%3F.txt"),
                       QStringLiteral("http://10.0.0.5:8080/caf%C3%A9.mp3")}
        << QStringList{QStringLiteral("Download of A.ZIP from 10.0.0.5:8080 initiated..."),
                       QStringLiteral("Download of MY SONG.MP3 from 10.0.0.5:8080 initiated..."),
                       QStringLiteral("Download of a#b?.txt from 10.0.0.5:8080 initiated..."),
                       QStringLiteral("Download of ") + cafe +
                           QStringLiteral(" from 10.0.0.5:8080 initiated...")}
        << QStringList{} << 1;
    QTest::newRow("nothing selected")
        << QStringList{} << QStringLiteral("10.0.0.5") << true << QStringList{} << QStringList{}
        << QStringList{QStringLiteral("Please select an item to download.")} << 0;
    QTest::newRow("the browser cannot be asked")
        << QStringList{QStringLiteral("A.ZIP"), QStringLiteral("B.ZIP")}
        << QStringLiteral("10.0.0.5") << false
        << QStringList{QStringLiteral("http://10.0.0.5/A.ZIP")} << QStringList{}
        << QStringList{QStringLiteral("There was an error downloading.")} << 0;
    QTest::newRow("no server chosen")
        << QStringList{QStringLiteral("A.ZIP")} << QString() << true << QStringList{}
        << QStringList{} << QStringList{QStringLiteral("There was an error downloading.")} << 0;
}

// `servers` holds another entry, but only choose() selects one. An empty server column leaves
// nothing chosen. The unselected "not selected.zip" must never be opened. Whatever the outcome,
// the busy flag has to be clear afterwards.
void TestUploadWindow::downloadBatch() {
    QFETCH(QStringList, selected);
    QFETCH(QString, server);
    QFETCH(bool, browserOpens);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, pane);
    QFETCH(QStringList, messages);
    QFETCH(int, refreshes);
    Actions a;
    a.controls.servers = {QStringLiteral("other.lan")};
    if (!server.isEmpty())
        a.controls.choose(server);
    a.controls.files = selected + QStringList{QStringLiteral("not selected.zip")};
    a.controls.selectedFiles = selected;
    a.ui.openResult = browserOpens;

    a.actions.DownloadBatch();

    QCOMPARE(a.ui.texts(QStringLiteral("open")), opened);
    QCOMPARE(a.controls.pane, pane);
    QCOMPARE(a.ui.messages(), messages);
    QCOMPARE(a.controls.localRefreshes, refreshes);
    QVERIFY(!a.actions.downloadBusy());
}

// The zero-delay timers below fire only because the pause between files lets the event loop run.
// That is how the test acts while a batch is still in progress.
void TestUploadWindow::downloadBatchDuringItsWaits() {
    Actions a;
    a.actions.downloadPause = 50ms;
    a.controls.choose(QStringLiteral("10.0.0.5"));
    a.controls.files =
        a.controls.selectedFiles = {QStringLiteral("A.ZIP"), QStringLiteral("B.ZIP")};
    const QStringList both{QStringLiteral("http://10.0.0.5/A.ZIP"),
                           QStringLiteral("http://10.0.0.5/B.ZIP")};

    // Pressed again while the first file's pause runs: refused, the batch goes on.
    bool busyMeanwhile = false;
    QTimer::singleShot(0, qApp, [&] {
        busyMeanwhile = a.actions.downloadBusy();
        a.actions.DownloadBatch();
    });
    // The outer batch opens both files and refreshes once, even though the timer's second press
    // was refused with the "in progress" message.
    a.actions.DownloadBatch();
    QVERIFY(busyMeanwhile);
    QCOMPARE(a.ui.messages(), {QStringLiteral("Download in progress... please wait.")});
    QCOMPARE(a.ui.texts(QStringLiteral("open")), both);
    QCOMPARE(a.controls.localRefreshes, 1);
    QVERIFY(!a.actions.downloadBusy());

    // The program ends during the first pause: nothing more is started, and the batch does
    // not stand in the way of a later one.
    a.ui.clear();
    // The same controls are reused, so the refresh counter is reset before the second batch is
    // measured.
    a.controls.localRefreshes = 0;
    QTimer::singleShot(0, qApp, [&] { a.ui.setEnding(); });
    // setEnding fires during the first file's pause. Only A.ZIP is opened, there is no refresh,
    // and the busy flag is still cleared.
    a.actions.DownloadBatch();
    QCOMPARE(a.ui.texts(QStringLiteral("open")), {both.first()});
    QCOMPARE(a.controls.localRefreshes, 0);
    QVERIFY(!a.actions.downloadBusy());
}

void TestUploadWindow::serversTypedIn_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("messages");
    const QString exists =
        QStringLiteral("The IP already exists in the list and can not be added.");
    const QString invalid = QStringLiteral("The IP address is not valid and can not be added.");
    const QStringList five{QStringLiteral("10.0.0.5")};
    QTest::newRow("add") << true << QStringList{} << QStringLiteral("10.0.0.5") << five
                         << QStringList{};
    QTest::newRow("add a duplicate")
        << true << five << QStringLiteral("10.0.0.5") << five << QStringList{exists};
    QTest::newRow("add the same address written otherwise")
        << true << five << QStringLiteral("10.0.0.05")
        << QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.05")} << QStringList{};
    QTest::newRow("add IPv6 with a port")
        << true << QStringList{} << QStringLiteral("[::1]:8081")
        << QStringList{QStringLiteral("[::1]:8081")} << QStringList{};
    QTest::newRow("add a path") << true << five << QStringLiteral("../../etc/cron.d/job") << five
                                << QStringList{invalid};
    QTest::newRow("add a page address")
        << true << five << QStringLiteral("10.0.0.6/files.htm") << five << QStringList{invalid};
    QTest::newRow("add a blank") << true << five << QStringLiteral("10.0.0.6 x") << five
                                 << QStringList{invalid};
    QTest::newRow("add cancelled") << true << five << QString() << five << QStringList{};
    QTest::newRow("delete the first equal entry")
        << false
        << QStringList{QStringLiteral("a.lan"), QStringLiteral("10.0.0.5"), QStringLiteral("b.lan"),
                       QStringLiteral("10.0.0.5")}
        << QStringLiteral("10.0.0.5")
        << QStringList{QStringLiteral("a.lan"), QStringLiteral("b.lan"), QStringLiteral("10.0.0.5")}
        << QStringList{QStringLiteral("The IP has been deleted from the list.")};
    QTest::newRow("delete compares case")
        << false << QStringList{QStringLiteral("host.lan")} << QStringLiteral("HOST.LAN")
        << QStringList{QStringLiteral("host.lan")}
        << QStringList{QStringLiteral("The IP could not be found in the list.  Please try again.")};
    QTest::newRow("delete cancelled") << false << five << QString() << five << QStringList{};
}

// The answer is queued before the action runs, so the prompt returns it at once. Each action must
// show its own prompt exactly once.
void TestUploadWindow::serversTypedIn() {
    QFETCH(bool, add);
    QFETCH(QStringList, before);
    QFETCH(QString, answer);
    QFETCH(QStringList, after);
    QFETCH(QStringList, messages);
    Actions a;
    a.controls.servers = before;
    a.ui.queueInput(answer);
    if (add)
        a.actions.AddServerManually();
    else
        a.actions.DeleteServerManually();
    QCOMPARE(a.ui.texts(QStringLiteral("input")), {add ? kAddPrompt : kDeletePrompt});
    QCOMPARE(a.controls.servers, after);
    QCOMPARE(a.ui.messages(), messages);
}

// The design is measured in twips. twips() and twipsRect() turn it into pixels for comparison.
void TestUploadWindow::windowControls() {
    Peers p;
    TempFolder local;
    makeFile(local, QStringLiteral("b.txt"), 10);
    makeFile(local, QStringLiteral("A.txt"), 10);
    QDir(local.path()).mkdir(QStringLiteral("sub"));
    frmUpload window(p.peers, p.ui, local.path());

    QCOMPARE(window.windowTitle(), QStringLiteral("Upload/Download file(s)"));
    // The design size, or larger where the platform's font needs more room.
    const QSize client = child<QWidget>(&window, "client")->size();
    // Only a lower bound is checked, because a larger platform font may widen the client area.
    QVERIFY(client.width() >= twips(7755) && client.height() >= twips(6105));
    const std::pair<const char*, const char*> labels[] = {
        {"Label1", "Local Machine:"}, {"Label2", "Remote Machine:"},
        {"Label5", "Total:"},         {"Label6", "0"},
        {"Label7", "Current File:"},  {"Label8", "0"},
        {"Label4", "Progress:"},      {"Label3", "0"}};
    for (const auto& [name, text] : labels)
        QCOMPARE(child<QLabel>(&window, name)->text(), QLatin1String(text));
    QVERIFY(child<QLabel>(&window, "Label1")->font().bold());
    QVERIFY(child<QLabel>(&window, "Label2")->font().bold());
    QVERIFY(!child<QLabel>(&window, "Label5")->font().bold());
    QCOMPARE(child<QPushButton>(&window, "Command1")->text(), QStringLiteral("Upload >"));
    QCOMPARE(child<QPushButton>(&window, "Command3")->text(), QStringLiteral("< Download"));
    // Buttons keep their place; they may grow about their centre for a wider font.
    QVERIFY(child<QPushButton>(&window, "Command3")
                ->geometry()
                .contains(twipsRect(3240, 3840, 975, 375)));
    // The list and the transfer pane must sit exactly at their design rectangles, unlike the
    // button above, which only has to cover its own.
    QCOMPARE(child<QListWidget>(&window, "List1")->geometry(), twipsRect(4320, 960, 3255, 3960));
    QCOMPARE(child<QPlainTextEdit>(&window, "TransferPane")->geometry(),
             twipsRect(240, 5160, 7335, 855));
    QVERIFY(!child<QComboBox>(&window, "Combo1")->isEditable());
    // Called only to assert that the directory tree exists; it fails the run if it does not.
    child<QTreeView>(&window, "dirList");
    // On this platform the drive list starts at the filesystem root.
    QCOMPARE(child<QComboBox>(&window, "drvList")->itemText(0), QStringLiteral("/"));
    for (const char* list : {"filList", "List1"})
        QCOMPARE(child<QListWidget>(&window, list)->selectionMode(),
                 QAbstractItemView::ExtendedSelection);
    const std::pair<const char*, const char*> items[] = {
        {"mExit", "Exit"},
        {"mAddServerManually", "Add Server Manually"},
        {"mDeleteServerManually", "Delete Server Manually"}};
    for (const auto& [name, text] : items)
        QCOMPARE(child<QAction>(&window, name)->text(), QLatin1String(text));

    // The local side starts in the given folder and lists its files only, by name.
    QCOMPARE(window.localFolder(), local.path());
    auto* files = child<QListWidget>(&window, "filList");
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->item(0)->text(), QStringLiteral("A.txt"));
    QCOMPARE(files->item(1)->text(), QStringLiteral("b.txt"));

    // A server appended is not yet chosen; lines go into the pane in order.
    window.appendServer(QStringLiteral("10.0.0.5"));
    QCOMPARE(window.serverEntries(), QStringList{QStringLiteral("10.0.0.5")});
    QCOMPARE(window.chosenServer(), QString());
    // Each transfer line is followed by a newline, giving "one\ntwo\n" after two appends.
    window.appendTransferLine(QStringLiteral("one"));
    window.appendTransferLine(QStringLiteral("two"));
    QCOMPARE(child<QPlainTextEdit>(&window, "TransferPane")->toPlainText(),
             QStringLiteral("one\ntwo\n"));
}

// Runs the window on its real widgets against two local fixtures: the directory lists one server,
// and that server offers one file.
void TestUploadWindow::windowAtWork() {
    Peers p;
    HttpFixtureServer server; // another server, with one file to offer
    server.setBody(QStringLiteral("/files.htm"),
                   FilesEntryLine(server.address(), QStringLiteral("MY SONG.MP3")) + "\r\n");
    p.directory.setBody(QStringLiteral("/list.htm"), listPage({server.address()}));
    TempFolder local;
    makeFile(local, QStringLiteral("a.bin"), 1572864);
    makeFile(local, QStringLiteral("b.bin"), 1572864);
    // Created on the heap because closing deletes it later, once deferred deletions run.
    auto* window = new frmUpload(p.peers, p.ui, local.path());
    window->actions().downloadPause = 1ms;
    window->show();

    // The server list is fetched once the window is shown; choosing a server lists its files.
    auto* servers = child<QComboBox>(window, "Combo1");
    // The list fetch is asynchronous and starts only after show(), so the count is polled.
    QTRY_COMPARE(servers->count(), 1);
    QCOMPARE(servers->itemText(0), server.address());
    servers->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal is raised by hand to make the window
    // fetch that server's file list.
    emit servers->activated(0);
    auto* remote = child<QListWidget>(window, "List1");
    QCOMPARE(remote->count(), 1);
    QCOMPARE(remote->item(0)->text(), QStringLiteral("MY SONG.MP3"));

    // Clicking a remote file shows its name as the tooltip; "< Download" fetches it.
    QTest::mouseClick(remote->viewport(), Qt::LeftButton, {},
                      remote->visualItemRect(remote->item(0)).center());
    QCOMPARE(remote->toolTip(), QStringLiteral("MY SONG.MP3"));
    child<QPushButton>(window, "Command3")->click();
    QCOMPARE(p.ui.texts(QStringLiteral("open")),
             {QStringLiteral("http://") + server.address() + QStringLiteral("/MY%20SONG.MP3")});

    // The size read-out follows the selection; Delete asks and refreshes the list.
    auto* files = child<QListWidget>(window, "filList");
    // Two 1572864-byte files of 1.5 MB each sum to 3.000 MB.
    files->selectAll();
    QCOMPARE(child<QLabel>(window, "Label6")->text(), QStringLiteral("3.000 MB"));
    files->clearSelection();
    // Row 1 is b.bin, since the list is ordered by name.
    files->item(1)->setSelected(true);
    p.ui.queueYesNo(true);
    QTest::keyClick(files, Qt::Key_Delete);
    QVERIFY(!QFile::exists(local.file(QStringLiteral("b.bin"))));
    QCOMPARE(files->count(), 1);
    // After the delete, the list is refreshed with nothing selected, so the read-out drops to .000
    // MB.
    QCOMPARE(child<QLabel>(window, "Label6")->text(), QStringLiteral(".000 MB"));
    QCOMPARE(p.ui.texts(QStringLiteral("question")), {QStringLiteral("Delete selected files?")});
    QCOMPARE(p.ui.messages(), QStringList{});
    window->close();
    // Runs the deferred deletion so the closed window is gone before `p`, whose peer exchange it
    // was built on, is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestUploadWindow::closingWhileAnOperationWaits() {
    Peers p;
    TempFolder local;
    // QPointer becomes null once the window is deleted, which lets the test tell "closed" apart
    // from "gone".
    QPointer<frmUpload> window = new frmUpload(p.peers, p.ui, local.path());
    QSignalSpy closed(window.data(), &frmUpload::closed);
    window->show();
    // Waits until the startup list fetch has finished and written to the pane. From then on, the
    // only running operation counted is the batch.
    QTRY_VERIFY(window->runningOperations() == 0 &&
                !child<QPlainTextEdit>(window, "TransferPane")->toPlainText().isEmpty());

    window->appendServer(QStringLiteral("10.0.0.5"));
    child<QComboBox>(window, "Combo1")->setCurrentIndex(0);
    window->appendRemoteFile(QStringLiteral("A.ZIP"));
    window->appendRemoteFile(QStringLiteral("B.ZIP"));
    child<QListWidget>(window, "List1")->selectAll();
    window->actions().downloadPause = 50ms;
    bool hiddenButKept = false;
    // Exit is triggered during the batch's first pause. The window must hide and emit closed, yet
    // stay alive with exactly one operation still running.
    QTimer::singleShot(0, qApp, [&] {
        child<QAction>(window, "mExit")->trigger();
        hiddenButKept = window && !window->isVisible() && window->runningOperations() == 1;
    });
    child<QPushButton>(window, "Command3")->click();

    QVERIFY(hiddenButKept);
    QCOMPARE(closed.count(), 1);
    // The batch ran to its end in the closed window; the window goes once it has returned.
    QCOMPARE(p.ui.texts(QStringLiteral("open")).size(), 2);
    // Still alive here: its deletion is only posted, and sendPostedEvents is what carries it out.
    QVERIFY(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

// Checks the Tools menu items and that Upload/Download keeps at most one upload window, reusing it
// while it lives.
void TestUploadWindow::toolsMenuOpensOneWindow() {
    TempFolder program;
    TempFolder home;
    // The window opens in the user's home folder: a temporary one here.
    const QByteArray realHome = qgetenv("HOME");
    // The scope guard puts HOME back even when a failing QCOMPARE returns early from this
    // function.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
    qputenv("HOME", QFile::encodeName(home.path()));
    ScriptedInteraction ui;
    ServerParts parts(program.path(), ui);
    HttpFixtureServer directory;
    directory.setBody(QStringLiteral("/list.htm"), listPage({QStringLiteral("10.0.0.5")}));
    {
        ServerWindows windows(parts);
        frmMain& main = windows.main();
        PeerExchange* peers = &parts.peers;
        peers->directory().setDirectoryServerAddress(directory.address());

        QStringList items;
        for (QAction* action : child<QMenu>(&main, "mTools")->actions())
            items << action->objectName() + QLatin1Char('=') + action->text();
        // The comparison includes order and object names, so reordering or renaming a menu item
        // fails here.
        QCOMPARE(items, QStringList({QStringLiteral("mAddMeToServerList=Add Me To Server List"),
                                     QStringLiteral("mDeleteMeFromServerList=Delete Me From "
                                                    "Server List"),
                                     QStringLiteral("mRefresh=Refresh Server Directory"),
                                     QStringLiteral("mUpload=Upload/Download"),
                                     QStringLiteral("mSearch=Search")}));
        // These two items only open the directory's own add-me and delete-me addresses through the
        // interaction, in trigger order.
        child<QAction>(&main, "mAddMeToServerList")->trigger();
        child<QAction>(&main, "mDeleteMeFromServerList")->trigger();
        QCOMPARE(ui.texts(QStringLiteral("open")),
                 QStringList({peers->directory().addMeUrl(), peers->directory().deleteMeUrl()}));

        auto* upload = child<QAction>(&main, "mUpload");
        upload->trigger();
        QPointer<frmUpload> first = openUploadWindow();
        QVERIFY(first);
        QCOMPARE(first->localFolder(), home.path());
        QTRY_COMPARE(first->serverEntries(), QStringList{QStringLiteral("10.0.0.5")});

        // Chosen again: the same window comes forward.
        first->showMinimized();
        upload->trigger();
        QCOMPARE(visibleUploadWindows().size(), 1);
        QCOMPARE(openUploadWindow(), first.data());
        QVERIFY(!first->isMinimized());

        // Closed, it is gone; the next choice opens a new one that fetches the list anew.
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        upload->trigger();
        frmUpload* second = openUploadWindow();
        QVERIFY(second);
        QTRY_COMPARE(second->serverEntries(), QStringList{QStringLiteral("10.0.0.5")});
        QCOMPARE(directory.requests().count(QStringLiteral("/list.htm")), 2);
    }
}

TAVLO_TEST_MAIN(TestUploadWindow)
#include "test_upload_window.moc"
