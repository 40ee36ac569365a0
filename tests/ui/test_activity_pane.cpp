// The activity pane as a user and a screen reader meet it: selecting and copying across
// entries, following the newest entry, wrapping, and the text readers are given.
#include "ActivityPane.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Entries as the engine writes a connection and its request.
void addConnection(ActivityPane& pane, int n) {
    pane.appendActivity(QStringLiteral("\r\n12:00:%1 ").arg(n % 60, 2, 10, QLatin1Char('0')),
                        ActivityColour::Black);
    pane.appendActivity(QStringLiteral("10.0.0.%1").arg(n % 250), ActivityColour::Red);
    pane.appendActivity(QStringLiteral(" Connected:"), ActivityColour::Black);
    pane.appendActivity(QStringLiteral("\r\nGET /page%1 HTTP/1.1\r\nHost: x\r\n").arg(n),
                        ActivityColour::Blue);
}

// Waits for the pane's next layout pass.
bool laidOut(ActivityPane& pane) {
    QSignalSpy spy(&pane, &ActivityPane::laidOut);
    return spy.wait(2000);
}

QPoint at(ActivityPane& pane, qsizetype position) {
    const QRect box = pane.characterRect(position);
    return QPoint(box.left() + 1, box.center().y());
}
} // namespace

class TestActivityPane : public QObject {
    Q_OBJECT
private slots:
    void selectsAndCopiesAcrossEntries_data();
    void selectsAndCopiesAcrossEntries();
    void followsTheNewestUnlessScrolledUp();
    void drawsOncePerBurstAndNotWhileHidden();
    void screenReadersReadTheNewestEntry();
};

void TestActivityPane::selectsAndCopiesAcrossEntries_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("copied");
    const QString across = QStringLiteral("10.0.0.1 Connected:\nGET /page1 HTTP/1.1\nHost");
    QTest::newRow("mouse") << "mouse" << across;
    QTest::newRow("keyboard") << "keyboard" << across;
    QTest::newRow("select all") << "all" << QString();
}

void TestActivityPane::selectsAndCopiesAcrossEntries() {
    QFETCH(QString, how);
    QFETCH(QString, copied);
    ActivityPane pane;
    pane.resize(320, 170);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < 3; ++n)
        addConnection(pane, n);
    QVERIFY(laidOut(pane));
    const QString all = pane.toPlainText();
    if (copied.isEmpty())
        copied = all;
    const qsizetype from = all.indexOf(QStringLiteral("10.0.0.1"));
    const qsizetype to = from + copied.size();
    QApplication::clipboard()->clear();

    if (how == QLatin1String("mouse")) {
        QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, at(pane, from));
        QTest::mouseMove(pane.viewport(), at(pane, to));
        QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, at(pane, to));
    } else if (how == QLatin1String("keyboard")) {
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, at(pane, from));
        QTest::keyClick(&pane, Qt::Key_End, Qt::ShiftModifier);  // to the end of the entry
        QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier); // onto the request's line...
        QTest::keyClick(&pane, Qt::Key_Home, Qt::ShiftModifier); // ...from its start
        QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&pane, Qt::Key_Right, Qt::ShiftModifier);
    } else {
        QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    }
    QCOMPARE(pane.selectedText(), copied);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

// The pane stays on the newest entry while it is there; scrolled up, the same entry stays in
// view while new ones come and the oldest make way. Long lines wrap to the width.
void TestActivityPane::followsTheNewestUnlessScrolledUp() {
    ActivityPane pane;
    pane.resize(320, 170);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < ActivityPane::EntryLimit / 4; ++n) // two entries each
        addConnection(pane, n);
    QVERIFY(laidOut(pane));
    QScrollBar* bar = pane.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    bar->setValue(bar->maximum() / 2);
    const auto topLine = [&pane] {
        const ActivityRing& ring = pane.entries();
        return ring.entry(ring.entryAt(pane.positionAt(QPoint(5, 5)))).text;
    };
    const QString top = topLine();
    QVERIFY(top.startsWith(QStringLiteral("GET /page")) || top.startsWith(QStringLiteral("12:")));
    for (int n = 0; n < ActivityPane::EntryLimit * 3 / 10; ++n) // the oldest thousand go
        addConnection(pane, n);
    QVERIFY(laidOut(pane));
    QCOMPARE(pane.entries().count(), ActivityPane::EntryLimit);
    QCOMPARE(topLine(), top);
    QVERIFY(bar->value() < bar->maximum());

    bar->setValue(bar->maximum());
    const QString longLine = QStringLiteral("wrapped ").repeated(60);
    pane.appendActivity(QStringLiteral("\r\n") + longLine, ActivityColour::Magenta);
    QVERIFY(laidOut(pane));
    QCOMPARE(bar->value(), bar->maximum());
    const qsizetype end = pane.entries().size();
    const QRect first = pane.characterRect(end - longLine.size());
    const QRect last = pane.characterRect(end - 1);
    QVERIFY(last.right() < pane.viewport()->width());
    QVERIFY(last.top() >= first.top() + 4 * first.height());  // five lines at least
    QVERIFY(pane.viewport()->rect().contains(last.center())); // in view
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void TestActivityPane::drawsOncePerBurstAndNotWhileHidden() {
    ActivityPane pane;
    pane.resize(320, 170);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QTest::qWait(50);
    PaintCounter counter;
    pane.viewport()->installEventFilter(&counter);
    for (int n = 0; n < 500; ++n) // faster than any screen refreshes
        addConnection(pane, n);
    QVERIFY(laidOut(pane));
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);

    pane.hide();
    for (int n = 0; n < 500; ++n)
        addConnection(pane, n);
    QTest::qWait(100);
    QCOMPARE(counter.paints, 1);
    pane.show();
    QTRY_VERIFY(counter.paints > 1); // shown again, with what came meanwhile
    QCOMPARE(pane.entries().count(), 2001);
}

void TestActivityPane::screenReadersReadTheNewestEntry() {
    ActivityPane pane;
    pane.resize(320, 170);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int n = 0; n < ActivityPane::EntryLimit + 20; ++n)
        addConnection(pane, n);
    pane.appendActivity(QStringLiteral("\r\n12:00:59 Sending "), ActivityColour::Black);
    pane.appendActivity(QStringLiteral("report.pdf\r\n"), ActivityColour::Magenta);
    QVERIFY(laidOut(pane));

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&pane);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::EditableText);
    QVERIFY(reader->state().readOnly && reader->state().multiLine);
    QAccessibleTextInterface* text = reader->textInterface();
    QVERIFY(text);
    const QString all = pane.toPlainText();
    QCOMPARE(text->characterCount(), int(all.size()));
    QCOMPARE(text->text(0, text->characterCount()), all);

    // The newest lines, read line by line backwards from the end.
    int start = -1;
    int end = -1;
    const int size = text->characterCount();
    QCOMPARE(text->textAtOffset(size - 1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("12:00:59 Sending report.pdf\n"));
    QCOMPARE(end, size);
    // The request's own last line end leaves an empty line before the next entry.
    QCOMPARE(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("\n"));
    QCOMPARE(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("Host: x\n"));
    QCOMPARE(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("GET /page%1 HTTP/1.1\n").arg(ActivityPane::EntryLimit + 19));
    QCOMPARE(text->textAtOffset(start + 5, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("page%1").arg(ActivityPane::EntryLimit + 19));

    // What a reader selects is the pane's selection.
    text->setSelection(0, start, end);
    QCOMPARE(pane.selectedText(), QStringLiteral("page%1").arg(ActivityPane::EntryLimit + 19));
    int selStart = -1;
    int selEnd = -1;
    text->selection(0, &selStart, &selEnd);
    QCOMPARE(selStart, start);
    QCOMPARE(selEnd, end);
}

TAVLO_TEST_MAIN(TestActivityPane)
#include "test_activity_pane.moc"
