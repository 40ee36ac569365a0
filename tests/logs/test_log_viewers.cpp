// The Server Log and Download Log windows: the log's handle closed and reopened around the
// load, and "Find..." / "Find Next" over the pane's text.
#include "ActivityReport.h"
#include "LogSearch.h"
#include "LogTextView.h"
#include "RawClient.h"
#include "ScriptedInteraction.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "frmLogViewer.h"
#include "frmMain.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {
// A pane without a widget: the text, the selection and whether a match was selected.
struct PlainPane : LogPane {
    QByteArray bytes;
    PaneSelection current;
    int matchesSelected = 0;

    QByteArrayView text() const override { return bytes; }
    PaneSelection selection() const override { return current; }
    void selectMatch(PaneSelection match) override {
        current = match;
        ++matchesSelected;
    }
};

QList<frmLogViewer*> openViewers(const QString& name) {
    QList<frmLogViewer*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<frmLogViewer*>(widget);
            viewer && viewer->isVisible() && viewer->objectName() == name)
            found.append(viewer);
    return found;
}

QByteArray requestFrom(quint16 port) {
    return rawExchange(port, "GET /index.htm HTTP/1.0\r\n\r\n");
}
} // namespace

class TestLogViewers : public QObject {
    Q_OBJECT
private slots:
    void findTable_data();
    void findTable();
    void serverLogShowsEveryLineAndKeepsLogging();
    void downloadLogWindow();
    void findFromTheMenuShowsTheMatch();
    void screenReadersReadThePane();
    void keyboardSelectsAndCopies_data();
    void keyboardSelectsAndCopies();
    void contextMenuCopies();
};

void TestLogViewers::findTable_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<bool>("next"); // "Find Next" rather than "Find..."
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("foundAt"); // -1: the selection stays
    QTest::addColumn<bool>("notFoundBox");

    const QByteArray log = "line one\r\nline two\r\nget /a\r\nGET /b\r\n";
    QTest::newRow("any case, third line")
        << log << 0 << 0 << false << QStringLiteral("GET") << 20 << false;
    QTest::newRow("next finds the next") << log << 20 << 3 << true << QString() << 28 << false;
    QTest::newRow("next past the last") << log << 28 << 3 << true << QString() << -1 << true;
    QTest::newRow("absent") << log << 0 << 0 << false << QStringLiteral("POST") << -1 << true;
    QTest::newRow("no wrap to the start")
        << log << 28 << 0 << false << QStringLiteral("line") << -1 << true;
    QTest::newRow("first character skipped")
        << QByteArray("GET x\r\n") << 0 << 0 << false << QStringLiteral("get") << -1 << true;
    QTest::newRow("later one after a skipped first")
        << QByteArray("GET a GET") << 0 << 0 << false << QStringLiteral("get") << 6 << false;
    QTest::newRow("from one after the selection start")
        << QByteArray("xaaaa") << 1 << 3 << false << QStringLiteral("aa") << 2 << false;
    QTest::newRow("match ending the text")
        << QByteArray("abc") << 0 << 0 << false << QStringLiteral("BC") << 1 << false;
    QTest::newRow("Latin-1 letters of either case")
        << QByteArray("x caf\xe9 CAF\xc9") << 3 << 0 << false << QStringLiteral("CAF\u00c9") << 7
        << false;
    QTest::newRow("a character Latin-1 lacks never matches")
        << QByteArray("xa?b") << 0 << 0 << false << QStringLiteral("a\u20acb") << -1 << true;
    QTest::newRow("empty answer does nothing")
        << log << 5 << 2 << false << QString() << -1 << false;
    QTest::newRow("next with nothing selected does nothing")
        << log << 5 << 0 << true << QString() << -1 << false;
}

void TestLogViewers::findTable() {
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(bool, next);
    QFETCH(QString, answer);
    QFETCH(int, foundAt);
    QFETCH(bool, notFoundBox);

    PlainPane pane;
    pane.bytes = text;
    pane.current = {selStart, selLength};
    const PaneSelection before = pane.current;
    const QString sought = next ? QString::fromLatin1(text.mid(selStart, selLength)) : answer;
    ScriptedInteraction ui;
    if (next) {
        FindNextInLog(pane, ui);
        QVERIFY(ui.texts(QStringLiteral("input")).isEmpty());
    } else {
        ui.queueInput(answer);
        FindInLog(pane, ui);
        QCOMPARE(ui.texts(QStringLiteral("input")),
                 QStringList{QStringLiteral("Enter text to be found:")});
    }
    QCOMPARE(ui.messages(),
             notFoundBox ? QStringList{QStringLiteral("String not found.")} : QStringList{});
    if (foundAt < 0) {
        QCOMPARE(pane.matchesSelected, 0);
        QCOMPARE(pane.current, before);
    } else {
        QCOMPARE(pane.matchesSelected, 1);
        QCOMPARE(pane.current, (PaneSelection{foundAt, sought.size()}));
    }
    QCOMPARE(ui.unexpectedCalls(), 0);
}

void TestLogViewers::serverLogShowsEveryLineAndKeepsLogging() {
    serving::Server server;
    requestFrom(server.port);
    ServerWindows windows(*server.parts);
    frmMain& main = windows.main();
    auto* item = main.findChild<QAction*>(QStringLiteral("mServerLog"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Server Log"));

    // The line of the connection just made is in the window.
    item->trigger();
    QList<frmLogViewer*> viewers = openViewers(QStringLiteral("frmServerLog"));
    QCOMPARE(viewers.size(), 1);
    frmLogViewer* viewer = viewers.first();
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Server Log"));
    const QByteArray shown = viewer->pane()->text().toByteArray();
    QCOMPARE(shown, server.serverLog());
    QVERIFY(shown.contains(QByteArray(QByteArray("127.0.0.1") + ActivityTexts::Connected)));

    // Chosen again: the same window, not a second one.
    item->trigger();
    QCOMPARE(openViewers(QStringLiteral("frmServerLog")), viewers);

    // Lines of later connections still reach the file, while the window is open and after
    // it is closed; the open window does not follow them.
    requestFrom(server.port);
    QCOMPARE(server.serverLog().count(ActivityTexts::Connected), 2);
    QCOMPARE(viewer->pane()->text().toByteArray(), shown);
    QPointer<frmLogViewer> closing = viewer;
    viewer->findChild<QAction*>(QStringLiteral("mClose"))->trigger();
    QTRY_VERIFY(!closing);
    requestFrom(server.port);
    QCOMPARE(server.serverLog().count(ActivityTexts::Connected), 3);

    // Opened again: the whole file as it stands now.
    item->trigger();
    viewers = openViewers(QStringLiteral("frmServerLog"));
    QCOMPARE(viewers.size(), 1);
    QCOMPARE(viewers.first()->pane()->text().toByteArray(), server.serverLog());
    viewers.first()->close();
}

void TestLogViewers::downloadLogWindow() {
    serving::Server server;
    server.add(QStringLiteral("a.zip"), "zip bytes");
    rawExchange(server.port, "GET /a.zip HTTP/1.0\r\n\r\n");
    QVERIFY(server.downloadLog().contains("a.zip"));
    ServerWindows windows(*server.parts);
    frmMain& main = windows.main();
    auto* open = main.findChild<QMenu*>(QStringLiteral("mOpen"));
    QStringList order;
    for (QAction* action : open->actions())
        order.append(action->objectName());
    QVERIFY(order.indexOf(QStringLiteral("mServerLog")) >= 0);
    QCOMPARE(order.indexOf(QStringLiteral("mDownloadLog")),
             order.indexOf(QStringLiteral("mServerLog")) + 1);

    auto* item = main.findChild<QAction*>(QStringLiteral("mDownloadLog"));
    QCOMPARE(item->text(), QStringLiteral("Download Log"));
    item->trigger();
    const QList<frmLogViewer*> viewers = openViewers(QStringLiteral("frmDownloadLog"));
    QCOMPARE(viewers.size(), 1);
    frmLogViewer* viewer = viewers.first();
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Download Log"));
    QCOMPARE(viewer->pane()->text().toByteArray(), server.downloadLog());
    QStringList menu;
    for (const char* name : {"mFile", "mClose", "mEdit", "mFind", "mFindNext"}) {
        QObject* child = viewer->findChild<QObject*>(QLatin1String(name));
        QVERIFY2(child, name);
        // As the user reads them: a mnemonic's '&' is not shown.
        menu.append(child->property(qobject_cast<QMenu*>(child) ? "title" : "text")
                        .toString()
                        .remove(QLatin1Char('&')));
    }
    QCOMPARE(menu,
             QStringList({QStringLiteral("File"), QStringLiteral("Close"), QStringLiteral("Edit"),
                          QStringLiteral("Find..."), QStringLiteral("Find Next")}));
    viewer->close();

    // The download log's handle was put back: the next download is still logged.
    rawExchange(server.port, "GET /a.zip HTTP/1.0\r\n\r\n");
    QCOMPARE(server.downloadLog().count("a.zip"), 2);
}

void TestLogViewers::findFromTheMenuShowsTheMatch() {
    serving::Server server;
    for (int i = 0; i < 2000; ++i)
        server.engine->logs().writeServerLine("plain line " + QByteArray::number(i));
    server.engine->logs().writeServerLine("the needle line");
    ServerWindows windows(*server.parts);
    frmMain& main = windows.main();
    main.findChild<QAction*>(QStringLiteral("mServerLog"))->trigger();
    frmLogViewer* viewer = openViewers(QStringLiteral("frmServerLog")).value(0);
    QVERIFY(viewer);
    LogTextView* pane = viewer->pane();

    server.ui.queueInput(QStringLiteral("NEEDLE"));
    viewer->findChild<QAction*>(QStringLiteral("mFind"))->trigger();
    const qsizetype at = server.serverLog().indexOf("needle");
    QCOMPARE(pane->selection(), (PaneSelection{at, 6}));
    QCOMPARE(pane->selectedText(), QStringLiteral("needle"));
    // The match is scrolled into view.
    QCOMPARE(pane->lineCount(), server.serverLog().count('\n') + 1);
    const qsizetype line = server.serverLog().left(at).count('\n');
    QVERIFY(pane->firstVisibleLine() <= line);
    QVERIFY(line < pane->firstVisibleLine() + pane->verticalScrollBar()->pageStep());

    viewer->findChild<QAction*>(QStringLiteral("mFindNext"))->trigger();
    QCOMPARE(server.ui.messages(), QStringList{QStringLiteral("String not found.")});
    QCOMPARE(pane->selection(), (PaneSelection{at, 6}));
    viewer->close();
}

void TestLogViewers::screenReadersReadThePane() {
    serving::Server server;
    server.engine->logs().writeServerLine("first line");
    server.engine->logs().writeServerLine("Downloaded song.mp3");
    server.engine->logs().writeServerLine("last line");
    ServerWindows windows(*server.parts);
    frmMain& main = windows.main();
    main.findChild<QAction*>(QStringLiteral("mServerLog"))->trigger();
    frmLogViewer* viewer = openViewers(QStringLiteral("frmServerLog")).value(0);
    QVERIFY(viewer);
    LogTextView* pane = viewer->pane();
    const QByteArray log = server.serverLog();

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(pane);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::EditableText);
    QVERIFY(reader->state().readOnly);
    QVERIFY(reader->state().multiLine);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Server Log"));
    QAccessibleTextInterface* text = reader->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), log.size());
    QCOMPARE(text->text(0, text->characterCount()), QString::fromLatin1(log));

    // The line read at any of its characters, and the lines before and after it.
    const int at = int(log.indexOf("Downloaded song.mp3"));
    const int lineEnd = int(log.indexOf('\n', at)) + 1;
    int start = -1;
    int end = -1;
    const QString line = text->textAtOffset(at + 5, QAccessible::LineBoundary, &start, &end);
    QVERIFY2(line.contains(QStringLiteral("Downloaded song.mp3")), qPrintable(line));
    QCOMPARE(start, log.lastIndexOf('\n', at) + 1);
    QCOMPARE(end, lineEnd);
    QVERIFY(text->textAfterOffset(at, QAccessible::LineBoundary, &start, &end)
                .contains(QStringLiteral("last line")));
    QCOMPARE(start, lineEnd);
    QVERIFY(text->textBeforeOffset(at, QAccessible::LineBoundary, &start, &end)
                .contains(QStringLiteral("first line")));
    QCOMPARE(text->textAtOffset(at, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Downloaded"));
    QCOMPARE(text->textAtOffset(at, QAccessible::CharBoundary, &start, &end), QStringLiteral("D"));

    // Find selects: the reader's selection and caret are the pane's.
    server.ui.queueInput(QStringLiteral("song.mp3"));
    viewer->findChild<QAction*>(QStringLiteral("mFind"))->trigger();
    const int found = int(log.indexOf("song.mp3"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(found, found + 8));
    QCOMPARE(text->text(start, end), QStringLiteral("song.mp3"));
    QCOMPARE(text->cursorPosition(), found + 8);

    // A reader's own selection is the pane's.
    text->setSelection(0, 0, 5);
    QCOMPARE(pane->selectedText(), QStringLiteral("first"));
    text->removeSelection(0);
    QCOMPARE(pane->selection().length, 0);
    viewer->close();
}

void TestLogViewers::keyboardSelectsAndCopies_data() {
    QTest::addColumn<int>("caret");    // where the caret stands before the keys
    QTest::addColumn<QString>("keys"); // key sequences, separated by blanks
    QTest::addColumn<QString>("copied");
    // Lines: "ab", "cdef", "g" (CR LF ends).
    QTest::newRow("Shift+Right twice") << 0 << "Shift+Right Shift+Right"
                                       << "ab";
    QTest::newRow("Shift+Down keeps the column") << 1 << "Shift+Down"
                                                 << "b\r\nc";
    QTest::newRow("Shift+End to the line's end") << 4 << "Shift+End"
                                                 << "cdef";
    QTest::newRow("Right crosses the line end at once") << 2 << "Right Shift+Left"
                                                        << "\r\n";
    QTest::newRow("Ctrl+Shift+End to the end") << 4 << "Ctrl+Shift+End"
                                               << "cdef\r\ng";
    QTest::newRow("Shift+Up to a shorter line") << 8 << "Shift+Up"
                                                << "\r\ncdef";
    QTest::newRow("Ctrl+A") << 5 << "Ctrl+A"
                            << "ab\r\ncdef\r\ng";
    QTest::newRow("moving without Shift selects nothing") << 0 << "Shift+Right Right"
                                                          << "";
}

void TestLogViewers::keyboardSelectsAndCopies() {
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, copied);
    LogTextView pane;
    pane.resize(300, 200);
    pane.setLogText("ab\r\ncdef\r\ng");
    pane.show();
    pane.setCursorPosition(caret);
    for (const QString& key : keys.split(QLatin1Char(' ')))
        QTest::keySequence(&pane, QKeySequence(key));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(&pane, QKeySequence::Copy);
    QCOMPARE(pane.selectedText(), copied);
    QCOMPARE(QApplication::clipboard()->text(),
             copied.isEmpty() ? QStringLiteral("before") : copied);
}

void TestLogViewers::contextMenuCopies() {
    LogTextView pane;
    pane.resize(300, 200);
    pane.setLogText("one two\nthree");
    pane.show();
    pane.setSelection({4, 3});
    QApplication::clipboard()->clear();
    QStringList items;
    QTimer::singleShot(0, &pane, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* action : menu->actions())
            items << action->text();
        menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            pane.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane.viewport(), &event);
    QCOMPARE(items, QStringList({QStringLiteral("Copy"), QStringLiteral("Select All")}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("two"));
}

QTEST_MAIN(TestLogViewers)
#include "test_log_viewers.moc"
