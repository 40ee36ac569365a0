// The windows that watch and refuse connections, against a real engine on loopback: Active
// Connections (table, refresh, bytes sent, Close Socket) and Ban IP Addresses (editing, Ok,
// Cancel, a list that cannot be saved).
#include "ActiveConnections.h"
#include "BanListEditor.h"
#include "HttpReplyParts.h"
#include "RawClient.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "TestEnvironment.h"
#include "WidgetInteraction.h"
#include "frmActiveConnections.h"
#include "frmBanIP.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using serving::Server;

namespace {
// Both windows name their table or list "ListView1"; this finds the QTreeWidget of Active
// Connections.
QTreeWidget* tableOf(QWidget* window) {
    return window->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
}

// The row of the first slot in the given state, or -1.
int rowInState(QTreeWidget* table, const QString& state) {
    // Column 1 holds the state text of each slot row.
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        if (table->topLevelItem(i)->text(1) == state)
            return i;
    return -1;
}

QStringList actionNames(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        names.append(action->objectName());
    return names;
}

// Only visible top-level windows of the exact type count. A window that has been closed but still
// exists is left out, which is how the tests check that one window is open.
template <typename Window> QList<Window*> openWindows() {
    QList<Window*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            windows.append(window);
    return windows;
}

// Turns literal UTF-8 texts into a QStringList to keep the data rows short.
QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// A clock the test sets, so that the table's refresh needs no waiting.
struct FakeClock {
    // The time, in seconds, that the connections' clock reports.
    int now = 0;
    void attach(ActiveConnections& connections) {
        // The lambda keeps a pointer to this FakeClock, so the clock must outlive every tick of
        // the connections it is attached to.
        connections.clock = [this] { return now; };
    }
};
} // namespace

// Each "_data" slot fills the rows QtTest feeds to the test slot of the same name.
class TestConnectionWindows : public QObject {
    Q_OBJECT
private slots:
    void tableWithoutClients();
    void refreshPoint_data();
    void refreshPoint();
    void heldConnectionShowsAfterRebuild();
    void bytesSentGrowsAndReturnsToZero();
    void throttledDownloadShowsItsTotalAcrossRebuilds_data();
    void throttledDownloadShowsItsTotalAcrossRebuilds();
    void closeSocket_data();
    void closeSocket();
    void menuItemsOpenOneWindowAndReopeningRebuilds();
    void boxesBelongToTheBanWindow();
    void banListEdits_data();
    void banListEdits();
    void banListThatCannotBeSavedChangesNothing();
};

// With no client, all 50 slots show as Closed with 0 bytes sent, numbered 1 to 50. The refresh
// timer runs only while the window is shown.
void TestConnectionWindows::tableWithoutClients() {
    Server server;
    ActiveConnections connections(server.engine->interaction(),
                                  [&server] { return server.engine->pool(); });
    frmActiveConnections window(connections);
    QCOMPARE(window.windowTitle(), QStringLiteral("Active Connections"));
    QVERIFY(!window.timerRunning());
    window.show();
    QVERIFY(window.timerRunning());
    QTreeWidget* table = tableOf(&window);
    QCOMPARE(table->headerItem()->text(0), QStringLiteral("Socket"));
    QCOMPARE(table->headerItem()->text(5), QStringLiteral("Bytes Sent"));
    QCOMPARE(table->topLevelItemCount(), 50);
    for (int i = 0; i < 50; ++i) {
        const QTreeWidgetItem* row = table->topLevelItem(i);
        QCOMPARE(row->text(0), QString::number(i + 1));
        QCOMPARE(row->text(1), QStringLiteral("Closed"));
        QCOMPARE(row->text(5), QStringLiteral("0"));
    }
    // No row selected: the click does nothing.
    table->clearSelection();
    // "Command1" is the close-socket button; with no row selected it must not ask anything.
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QVERIFY(server.ui.shown().isEmpty());
    window.close();
    QVERIFY(!window.timerRunning());
}

// Ticks are seconds of the day. The first tick after a rebuild, or the very first tick, only
// records a start, and a later tick at least 6 seconds on rebuilds. For example, 100 starts and
// 106 rebuilds; 107 starts again, 112 is only 5 on, and 113 rebuilds. Across midnight the
// difference wraps: 3 after 86398 is 5 seconds and does not rebuild, while 4 is 6 and does.
void TestConnectionWindows::refreshPoint_data() {
    QTest::addColumn<QList<int>>("ticks");
    QTest::addColumn<QList<bool>>("rebuilds");
    QTest::newRow("every sixth second")
        << QList<int>{100, 101, 105, 106, 107, 112, 113}
        << QList<bool>{false, false, false, true, false, false, true};
    QTest::newRow("late first tick")
        << QList<int>{100, 110, 111} << QList<bool>{false, true, false};
    QTest::newRow("across midnight")
        << QList<int>{86398, 86399, 3, 4} << QList<bool>{false, false, false, true};
}

void TestConnectionWindows::refreshPoint() {
    QFETCH(QList<int>, ticks);
    QFETCH(QList<bool>, rebuilds);
    Server server;
    ActiveConnections connections(server.engine->interaction(),
                                  [&server] { return server.engine->pool(); });
    FakeClock clock;
    clock.attach(connections);
    // Before any tick there is no start time.
    QVERIFY(!connections.rebuildStart());
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        clock.now = ticks[i];
        QCOMPARE(connections.tick(), rebuilds[i]);
        // A start is held after every tick that does not rebuild and cleared by one that does.
        QCOMPARE(connections.rebuildStart().has_value(), !rebuilds[i]);
    }
}

void TestConnectionWindows::heldConnectionShowsAfterRebuild() {
    Server server;
    ActiveConnections connections(server.engine->interaction(),
                                  [&server] { return server.engine->pool(); });
    FakeClock clock;
    clock.attach(connections);
    frmActiveConnections window(connections);
    window.show();
    QTreeWidget* table = tableOf(&window);

    // The client holds its connection open and resets it on release, so the slot stays Connected
    // for the whole test.
    RawClient client(server.port, {RawClient::hold(), RawClient::reset()}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(server.connectedSlots(), 1, 10000);
    clock.now = 50;
    // The tick at 50 only starts the count, so the table must not show the new connection yet; the
    // tick at 56 rebuilds it.
    window.onTimer();
    QCOMPARE(rowInState(table, QStringLiteral("Connected")), -1); // not yet rebuilt
    clock.now = 56;
    window.onTimer();
    const int row = rowInState(table, QStringLiteral("Connected"));
    QVERIFY(row >= 0);
    QCOMPARE(table->topLevelItemCount(), 50);
    // Slot numbers start at 1, so table row r shows pool slot r + 1. Its address and remote port
    // columns must match that socket.
    const EventSocket& socket = *server.pool().slot(row + 1);
    QCOMPARE(table->topLevelItem(row)->text(2), QStringLiteral("127.0.0.1"));
    QCOMPARE(table->topLevelItem(row)->text(3), QString::number(socket.remotePort()));
    QVERIFY(socket.remotePort() != 0);
    client.release();
}

void TestConnectionWindows::bytesSentGrowsAndReturnsToZero() {
    Server server;
    // 32 MiB takes many send steps, so the Bytes Sent cell (column 5) is written several times
    // while the file goes out.
    const qsizetype size = 32 * 1024 * 1024;
    const QByteArray bytes = serving::bytesOfSize(size);
    server.add(QStringLiteral("big.zip"), bytes);
    ActiveConnections connections(server.engine->interaction(),
                                  [&server] { return server.engine->pool(); });
    frmActiveConnections window(connections);
    window.show();
    QTreeWidget* table = tableOf(&window);
    QList<qint64> shown;
    // Every write to column 5 is recorded, not just the last value, to see the whole sequence.
    connect(table, &QTreeWidget::itemChanged, this, [&](QTreeWidgetItem* item, int column) {
        if (column == 5)
            shown.append(item->text(5).toLongLong());
    });

    const QByteArray reply = rawExchange(server.port, "GET /big.zip HTTP/1.1\r\n\r\n", 30000);
    QVERIFY(parseReply(reply).body == bytes);
    // The count must end at 0 once the answer has been handed over.
    QTRY_VERIFY(!shown.isEmpty() && shown.last() == 0);
    QVERIFY2(shown.size() >= 3, "the count shows while the file goes out");
    // The bound i + 1 < size leaves out the final 0, so only the running totals must strictly
    // grow.
    for (qsizetype i = 1; i + 1 < shown.size(); ++i)
        QVERIFY(shown[i] > shown[i - 1]);
    QVERIFY(shown[shown.size() - 2] > 0);

    // Once the window is closed the cell is no longer written.
    window.close();
    shown.clear();
    rawExchange(server.port, "GET /big.zip HTTP/1.1\r\n\r\n", 30000);
    // After the window is closed, a second download must not touch the cell at all.
    QCOMPARE(shown, QList<qint64>());
}

void TestConnectionWindows::throttledDownloadShowsItsTotalAcrossRebuilds_data() {
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<qint64>("from");
    // "from" is the first byte of the file the body must start at: 0 for the whole file, 1000 for
    // the range request.
    QTest::newRow("whole file") << QByteArray() << qint64(0);
    QTest::newRow("range") << QByteArray("Range: bytes=1000-\r\n") << qint64(1000);
}

// A reader that takes the file slowly over a real loopback socket, so the file goes out with
// sendfile a piece at a time while the table is rebuilt: every rebuild and every piece shows the
// running total of the answer, never a 0 in between, and 0 once it has been handed over.
void TestConnectionWindows::throttledDownloadShowsItsTotalAcrossRebuilds() {
    QFETCH(QByteArray, headers);
    QFETCH(qint64, from);
    Server server;
    const QByteArray bytes = serving::bytesOfSize(40 * 1024 * 1024);
    server.add(QStringLiteral("big.zip"), bytes);
    ActiveConnections connections(server.engine->interaction(),
                                  [&server] { return server.engine->pool(); });
    FakeClock clock;
    clock.attach(connections);
    frmActiveConnections window(connections);
    window.show();
    QTreeWidget* table = tableOf(&window);

    QTcpSocket reader;
    // A 64 KiB read buffer and a 64 KiB read every 5 ms keep the reader slow, so sending spans
    // many rounds of the loop.
    reader.setReadBufferSize(64 * 1024);
    reader.connectToHost(QStringLiteral("127.0.0.1"), server.port);
    QVERIFY(reader.waitForConnected(5000));
    reader.write("GET /big.zip HTTP/1.1\r\n" + headers + "\r\n");
    // The first connection is taken to sit in slot 1, which is table row 0 and the cell read
    // below.
    QTRY_VERIFY(server.pool().connectionBytesSent(1) > 0);
    const auto cell = [&] { return table->topLevelItem(0)->text(5); };

    QByteArray got;
    QList<qint64> shownAfterRebuilds;
    QElapsedTimer time;
    time.start();
    int round = 0;
    while (reader.state() == QAbstractSocket::ConnectedState && time.elapsed() < 60000) {
        QTest::qWait(5); // the server's turn
        got += reader.read(64 * 1024);
        // Every 40th round the table is rebuilt. The first onTimer records a start, and the
        // second, 6 seconds later on the fake clock, rebuilds, as refreshPoint requires.
        if (++round % 40 != 0)
            continue;
        // The table is rebuilt (two ticks, more than 5 seconds apart).
        window.onTimer();
        clock.now += 6;
        window.onTimer();
        // The running total while the file goes out, 0 once it has all been handed over (the
        // reader still takes the last of it from the system's buffers).
        const qint64 total = server.pool().connectionBytesSent(1);
        // Right after a rebuild, the cell must equal the pool's count, never an interim 0.
        QCOMPARE(cell(), QString::number(total));
        if (total > 0)
            shownAfterRebuilds.append(total);
    }
    got += reader.readAll();
    const HttpReplyParts reply = parseReply(got);
    QVERIFY(reply.body == bytes.mid(from));
    QVERIFY2(shownAfterRebuilds.size() >= 3, QByteArray::number(shownAfterRebuilds.size()));
    for (qsizetype i = 1; i < shownAfterRebuilds.size(); ++i)
        QVERIFY(shownAfterRebuilds[i] > shownAfterRebuilds[i - 1]);
    // No shown total may exceed the reply as sent: the body from "from" on, the head, and two more
    // bytes.
    QVERIFY(shownAfterRebuilds.last() <= bytes.size() - from + reply.head.size() + 2);
    // Once everything is handed over, the cell falls back to 0 without a rebuild from the test.
    QTRY_COMPARE(cell(), QStringLiteral("0"));
}

void TestConnectionWindows::closeSocket_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes closes") << true;
    QTest::newRow("No leaves it open") << false;
}

void TestConnectionWindows::closeSocket() {
    QFETCH(bool, yes);
    Server server;
    ActiveConnections connections(server.engine->interaction(),
                                  [&server] { return server.engine->pool(); });
    FakeClock clock;
    clock.attach(connections);
    // The connection exists before the window opens, so the table built on show already lists it
    // as Connected.
    RawClient client(server.port, {RawClient::hold(), RawClient::reset()}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(server.connectedSlots(), 1, 10000);
    frmActiveConnections window(connections);
    window.show();
    QTreeWidget* table = tableOf(&window);
    const int row = rowInState(table, QStringLiteral("Connected"));
    QVERIFY(row >= 0);
    table->setCurrentItem(table->topLevelItem(row));

    // The scripted answer to the close question is queued before the click that asks it.
    server.ui.queueYesNo(yes);
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    // The question names the slot number, row + 1, and the client's address.
    QCOMPARE(server.ui.texts(QStringLiteral("question")),
             QStringList{QStringLiteral("Would you like to close socket %1 connected to IP "
                                        "127.0.0.1 ?")
                             .arg(row + 1)});
    // The row keeps what it showed until the next rebuild.
    QCOMPARE(table->topLevelItem(row)->text(1), QStringLiteral("Connected"));
    // Two ticks 6 seconds apart force a rebuild, which shows the state after the answer.
    clock.now = 10;
    window.onTimer();
    clock.now = 16;
    window.onTimer();
    QCOMPARE(table->topLevelItem(row)->text(1),
             yes ? QStringLiteral("Closed") : QStringLiteral("Connected"));
    if (yes) {
        QTRY_VERIFY(client.closedByServer() || client.resetByServer());
    } else {
        // After No, a short wait gives any wrongful close time to show before checking the client
        // is still connected.
        QTest::qWait(200);
        QVERIFY(!client.closedByServer() && !client.resetByServer());
        QCOMPARE(server.connectedSlots(), 1);
    }
    client.release();
}

void TestConnectionWindows::menuItemsOpenOneWindowAndReopeningRebuilds() {
    Server server;
    ServerWindows windows(*server.parts);
    frmMain& main = windows.main();
    auto* open = main.findChild<QMenu*>(QStringLiteral("mOpen"));
    QVERIFY(actionNames(open).contains(QStringLiteral("mActiveConnections")));
    const QStringList settings = actionNames(main.findChild<QMenu*>(QStringLiteral("mSettings")));
    const qsizetype ban = settings.indexOf(QStringLiteral("mBanIPAddresses"));
    // Ban IP Addresses must sit directly after Allow Uploading and somewhere before IP Address in
    // the Settings menu.
    QCOMPARE(ban, settings.indexOf(QStringLiteral("mAllowUploading")) + 1);
    QVERIFY(ban < settings.indexOf(QStringLiteral("mIPAddress")));

    auto* item = main.findChild<QAction*>(QStringLiteral("mActiveConnections"));
    QCOMPARE(item->text(), QStringLiteral("Active Connections"));
    item->trigger();
    // Two triggers must still leave one visible window.
    item->trigger();
    QCOMPARE(openWindows<frmActiveConnections>().size(), 1);
    frmActiveConnections* first = openWindows<frmActiveConnections>().first();
    // No client is connected yet, so no row may be Connected.
    QCOMPARE(rowInState(tableOf(first), QStringLiteral("Connected")), -1);
    QVERIFY(first->close());

    // Reopened: the table is built at once, with the connection made meanwhile.
    RawClient client(server.port, {RawClient::hold(), RawClient::reset()}, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(server.connectedSlots(), 1, 10000);
    item->trigger();
    QCOMPARE(openWindows<frmActiveConnections>().size(), 1);
    frmActiveConnections* second = openWindows<frmActiveConnections>().first();
    QVERIFY(second->timerRunning());
    QVERIFY(rowInState(tableOf(second), QStringLiteral("Connected")) >= 0);
    second->close();

    auto* banItem = main.findChild<QAction*>(QStringLiteral("mBanIPAddresses"));
    QCOMPARE(banItem->text(), QStringLiteral("Ban IP Addresses"));
    banItem->trigger();
    banItem->trigger();
    QCOMPARE(openWindows<frmBanIP>().size(), 1);
    QCOMPARE(openWindows<frmBanIP>().first()->windowTitle(), QStringLiteral("Ban IP Addresses"));
    openWindows<frmBanIP>().first()->close();
    QVERIFY(server.ui.shown().isEmpty());
    client.release();
}

// Steps: "add" clicks Add, "delete N" selects entry N (none when -1) and presses Delete; the
// last step is "ok", "cancel" or "close" (the close box).
void TestConnectionWindows::banListEdits_data() {
    QTest::addColumn<QByteArray>("file"); // banlist.dat before; null: missing
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("answers"); // Y and N, in order
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<QStringList>("banned");

    // The question asked after an empty answer to the Add prompt.
    const QString noIP = QStringLiteral("You did not enter a valid IP. Cancel?");
    const QByteArray two = "10.0.0.1\r\n10.0.0.2\r\n";
    const QStringList both{QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};
    QTest::newRow("missing file created empty")
        << QByteArray() << texts({"cancel"}) << QStringList() << QString() << QStringList()
        << QByteArray("") << QStringList();
    QTest::newRow("empty answer, No, asked again")
        << QByteArray("") << texts({"add", "ok"})
        << QStringList{QString(), QStringLiteral("10.0.0.5")} << QStringLiteral("N")
        << QStringList{noIP} << QByteArray("10.0.0.5\r\n") << texts({"10.0.0.5"});
    QTest::newRow("empty answer, Yes, nothing added")
        << two << texts({"add", "ok"}) << QStringList{QString()} << QStringLiteral("Y")
        << QStringList{noIP} << two << both;
    QTest::newRow("any text taken as it is")
        << QByteArray("") << texts({"add", "add", "ok"})
        << QStringList{QStringLiteral("abc"), QStringLiteral(" 10.0.0.1")} << QString()
        << QStringList() << QByteArray("abc\r\n 10.0.0.1\r\n") << texts({"abc", " 10.0.0.1"});
    QTest::newRow("delete, Ok") << two << texts({"delete 0", "ok"}) << QStringList()
                                << QStringLiteral("Y")
                                << texts({"Would you like to delete 10.0.0.1 ?"})
                                << QByteArray("10.0.0.2\r\n") << texts({"10.0.0.2"});
    QTest::newRow("delete answered No")
        << two << texts({"delete 1", "ok"}) << QStringList() << QStringLiteral("N")
        << texts({"Would you like to delete 10.0.0.2 ?"}) << two << both;
    QTest::newRow("delete with nothing selected")
        << two << texts({"delete -1", "ok"}) << QStringList() << QString() << QStringList() << two
        << both;
    QTest::newRow("delete, Cancel")
        << two << texts({"delete 0", "cancel"}) << QStringList() << QStringLiteral("Y")
        << texts({"Would you like to delete 10.0.0.1 ?"}) << two << both;
    QTest::newRow("add, close box")
        << two << texts({"add", "close"}) << QStringList{QStringLiteral("10.0.0.9")} << QString()
        << QStringList() << two << both;
    QTest::newRow("everything deleted, Ok")
        << QByteArray("10.0.0.1") << texts({"delete 0", "ok"}) << QStringList()
        << QStringLiteral("Y") << texts({"Would you like to delete 10.0.0.1 ?"}) << QByteArray("")
        << QStringList();
    QTest::newRow("empty line kept")
        << QByteArray("a\r\n\r\nb") << texts({"ok"}) << QStringList() << QString() << QStringList()
        << QByteArray("a\r\n\r\nb\r\n") << texts({"a", "", "b"});
}

void TestConnectionWindows::banListEdits() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, inputs);
    QFETCH(QString, answers);
    QFETCH(QStringList, questions);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QStringList, banned);

    Server server;
    const QString path = server.program.file(QStringLiteral("banlist.dat"));
    // A null "file" value means banlist.dat must not exist; any other value, including an empty
    // one, is written as the file.
    QFile::remove(path);
    if (!file.isNull()) {
        QFile ban(path);
        QVERIFY(ban.open(QIODevice::WriteOnly));
        ban.write(file);
    }
    // The pool reloads the file so its list, and the window built from it, start from this row's
    // contents.
    server.pool().loadBanList();
    const QStringList bannedBefore = server.pool().banList();
    // Inputs and yes/no answers are queued in the order the boxes will ask for them.
    for (const QString& input : inputs)
        server.ui.queueInput(input);
    for (QChar answer : answers)
        server.ui.queueYesNo(answer == QLatin1Char('Y'));

    frmBanIP window(*server.engine);
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("ListView1"));
    QCOMPARE(list->count(), bannedBefore.size());
    for (const QString& step : steps) {
        if (step == QLatin1String("add")) {
            window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        } else if (step.startsWith(QLatin1String("delete "))) {
            // "delete " has 7 characters, so mid(7) is the row number. A row of -1 leaves nothing
            // selected.
            const int row = step.mid(7).toInt();
            list->clearSelection();
            list->setCurrentRow(row);
            QTest::keyClick(list, Qt::Key_Delete);
        } else if (step == QLatin1String("ok")) {
            // "Command3" is Ok and "Command4" is Cancel.
            window.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
        } else if (step == QLatin1String("cancel")) {
            window.findChild<QPushButton*>(QStringLiteral("Command4"))->click();
        } else {
            window.close();
        }
    }
    // Every row's last step closes the window.
    QVERIFY(!window.isVisible());
    QCOMPARE(server.ui.texts(QStringLiteral("question")), questions);
    for (const QString& prompt : server.ui.texts(QStringLiteral("input")))
        QCOMPARE(prompt, QStringLiteral("Enter the new IP to ban."));
    QCOMPARE(server.ui.texts(QStringLiteral("input")).size(), inputs.size());
    // No box may have been opened beyond those scripted, and every queued answer must have been
    // used.
    QCOMPARE(server.ui.unexpectedCalls(), 0);
    QVERIFY(!server.ui.answersLeft());
    QCOMPARE(readFileBytes(path), fileAfter);
    // Only Ok puts the edited list into the pool; Cancel and the close box leave the list loaded
    // before.
    const bool saved = steps.last() == QLatin1String("ok");
    QCOMPARE(server.pool().banList(), saved ? banned : bannedBefore);
}

void TestConnectionWindows::boxesBelongToTheBanWindow() {
    // The real boxes: the input box of "Add" and the question after an empty answer stand on
    // the window the user works in, never on the main window behind it.
    clearSettings();
    TempProgramFolder program;
    QWidget main;
    main.setObjectName(QStringLiteral("frmMain"));
    WidgetInteraction ui(&main);
    ServerParts parts(program.path(), ui);
    ServerEngine& engine = parts.engine;
    main.show();
    frmBanIP window(engine);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QStringList boxes; // kind and the window each box stood on
    // click() blocks inside the box's own event loop, so this lambda polls every 10 ms from a
    // timer to find the modal box. It refers to itself through the std::function to keep polling.
    std::function<void()> answer = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            QTimer::singleShot(10, &window, answer);
            return;
        }
        const QString owner =
            box->parentWidget() ? box->parentWidget()->objectName() : QStringLiteral("none");
        if (auto* input = qobject_cast<QInputDialog*>(box)) {
            boxes << QStringLiteral("input on ") + owner;
            // Rejecting the input box gives no address, so the question follows, and polling
            // resumes to catch it.
            input->reject(); // no address: the question follows
            QTimer::singleShot(10, &window, answer);
        } else if (auto* question = qobject_cast<QMessageBox*>(box)) {
            boxes << QStringLiteral("question on ") + owner;
            // Yes ends Add with nothing added and no further box.
            question->button(QMessageBox::Yes)->click();
        }
    };
    QTimer::singleShot(10, &window, answer);
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QCOMPARE(boxes, texts({"input on frmBanIP", "question on frmBanIP"}));
    QVERIFY(window.isVisible());
}

void TestConnectionWindows::banListThatCannotBeSavedChangesNothing() {
    Server server;
    const QString path = server.program.file(QStringLiteral("banlist.dat"));
    // The home page is fetched first, so serving can be compared after the failed save.
    const QByteArray page = rawExchange(server.port, "GET / HTTP/1.1\r\n\r\n");
    QVERIFY(page.contains("Home"));

    frmBanIP window(*server.engine);
    window.show();
    server.ui.queueInput(QStringLiteral("127.0.0.1"));
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    // banlist.dat cannot be replaced while a folder stands in its place.
    QVERIFY(QFile::remove(path));
    // A folder in the file's place makes the save fail.
    QVERIFY(QDir().mkdir(path));
    window.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    // A failed save shows one critical message, keeps the window open, leaves the pool's list
    // empty, and serves the same page apart from its Date header.
    QCOMPARE(server.ui.messages(), QStringList{BanListEditor::saveFailedText()});
    QCOMPARE(server.ui.shown().last().icon, UserInteraction::Icon::Critical);
    QVERIFY(window.isVisible());
    QCOMPARE(server.pool().banList(), QStringList());
    QCOMPARE(serving::withoutDate(rawExchange(server.port, "GET / HTTP/1.1\r\n\r\n")),
             serving::withoutDate(page));

    // Once it can be written, the same edits are saved and the next connection is refused.
    QVERIFY(QDir().rmdir(path));
    window.findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    QVERIFY(!window.isVisible());
    QCOMPARE(readFileBytes(path), QByteArray("127.0.0.1\r\n"));
    QCOMPARE(server.pool().banList(), QStringList{QStringLiteral("127.0.0.1")});
    // Earlier activity is cleared so that only this connection's messages are searched for the ban
    // notice.
    server.activity.pieces.clear();
    RawClient client(server.port, {RawClient::send("GET / HTTP/1.1\r\n\r\n")}, 3000);
    // The banned loopback client gets no reply, and the server closes or resets the connection.
    QCOMPARE(client.waitForReply(), QByteArray());
    QVERIFY(client.closedByServer() || client.resetByServer());
    bool told = false;
    for (const RecordingActivity::Piece& piece : server.activity.pieces)
        told =
            told || piece.text.contains(QStringLiteral("IP IS IN THE BAN LIST... DISCONNECTED."));
    QVERIFY(told);
}

TAVLO_TEST_MAIN(TestConnectionWindows)
#include "test_connection_windows.moc"
