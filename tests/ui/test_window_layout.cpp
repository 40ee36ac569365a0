// Every window as the platform's font lays it out: no two controls side by side overlap, every
// caption and value fits its control, every control lies inside the client area, the title
// shows whole, table columns hold their headings and states, and the main window's counters
// are in view whenever their strip is.
#include "ActiveConnections.h"
#include "PeerExchange.h"
#include "RawClient.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "WidgetStartupWindows.h"
#include "WindowFit.h"
#include "frmActiveConnections.h"
#include "frmEula.h"
#include "frmMain.h"
#include "frmSearch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

namespace {
QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// What is wrong with the window's layout, one line per fault.
QStringList layoutFaults(QWidget* window) {
    QStringList faults;
    auto* framed = qobject_cast<QMainWindow*>(window);
    // A main window's controls sit on its central widget, so that is the client area checked; any
    // other window is its own client area.
    QWidget* client = framed && framed->centralWidget() ? framed->centralWidget() : window;
    QList<QWidget*> controls;
    // Only direct children are collected, so a panel's inner controls are judged through the
    // panel's own rectangle; separate windows and controls hidden relative to the client are left
    // out.
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisibleTo(client))
            controls << child;

    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        const QRect place = control->geometry();
        // A control wholly out of view is a panel not shown; one partly out of view is cut.
        if (client->rect().intersects(place) && !client->rect().contains(place))
            faults << nameOf(control) + QStringLiteral(" leaves the client area");
        // Starting at i + 1 tests each pair once, so an overlap is reported a single time, naming
        // the earlier control of the pair first.
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (place.intersects(controls[j]->geometry()))
                faults << nameOf(control) + QStringLiteral(" overlaps ") + nameOf(controls[j]);

        // Each control is measured with its own font, which may differ from the window's.
        const QFontMetrics metrics = control->fontMetrics();
        // Word-wrapped labels break their text across lines, and empty labels show nothing, so
        // both skip the width and height checks.
        if (auto* label = qobject_cast<QLabel*>(control);
            label && !label->wordWrap() && !label->text().isEmpty()) {
            // The text must fit the contents rectangle, which excludes frame and margins: a
            // caption 120 px wide in a label whose contents are 110 px wide is reported as cut.
            if (metrics.horizontalAdvance(label->text()) > label->contentsRect().width())
                faults << nameOf(label) + QStringLiteral(" cuts \"") + label->text() +
                              QLatin1Char('"');
            if (metrics.height() > label->contentsRect().height())
                faults << nameOf(label) + QStringLiteral(" cuts its text at the bottom");
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            // A check box's size hint includes its indicator and spacing as well as the caption,
            // so comparing only the text width would miss a box cut at its end.
            if (box->sizeHint().width() > box->width())
                faults << nameOf(box) + QStringLiteral(" cuts \"") + box->text() + QLatin1Char('"');
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            // A button needs its text plus the style's button margin on both sides: with text 60
            // px wide and a margin of 6, it needs 72 px.
            const int margin =
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            if (metrics.horizontalAdvance(button->text()) + 2 * margin > button->width())
                faults << nameOf(button) + QStringLiteral(" cuts \"") + button->text() +
                              QLatin1Char('"');
        }
        // Every column but the last must be at least as wide as the larger of its contents' hint
        // and its heading's hint. The cast lets the public base-class sizeHintForColumn be called,
        // while virtual dispatch still reaches the tree's own version.
        if (auto* table = qobject_cast<QTreeWidget*>(control))
            for (int column = 0; column + 1 < table->columnCount(); ++column)
                if (table->header()->sectionSize(column) <
                    std::max(
                        static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column),
                        table->header()->sectionSizeHint(column)))
                    faults << nameOf(table) + QStringLiteral(" cuts column ") +
                                  table->headerItem()->text(column);
    }
    // The window must be at least as wide as TitleBarWidth reports for it, or the title would be
    // shortened.
    if (TitleBarWidth(window) > window->width())
        faults << QStringLiteral("the title \"") + window->windowTitle() +
                      QStringLiteral("\" is cut");
    return faults;
}

// Returns the first visible top-level widget with the given object name, or null when none is
// open; the caller turns null into a failed check naming the window.
QWidget* openWindow(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QLatin1String(name))
            return widget;
    return nullptr;
}
} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    // Rows open and close windows one after another, so closing the last one must not make the
    // application quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void everyWindow_data();
    void everyWindow();
};

void TestWindowLayout::everyWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("opening"); // a main window's item or button, or how it is shown
    // Each pair is a main-window item and the object name of the window it opens; the row is named
    // after the item.
    for (const auto& [item, name] :
         {std::pair{"mActiveConnections", "frmActiveConnections"},
          std::pair{"mBanIPAddresses", "frmBanIP"}, std::pair{"mServerLog", "frmServerLog"},
          std::pair{"mDownloadLog", "frmDownloadLog"},
          std::pair{"mHideFileTypes", "frmHideFileTypes"},
          std::pair{"mShareFolder", "frmDirectory"}, std::pair{"mUpload", "frmUpload"}})
        QTest::newRow(item) << QString::fromLatin1(name) << QString::fromLatin1(item);
    // "Add" is opened through the main window's Command3 button, since everyWindow tries a push
    // button by that name before an action.
    QTest::newRow("Add") << QStringLiteral("frmSelectFile") << QStringLiteral("Command3");
    // The licence and search windows are built directly by everyWindow, not opened from the main
    // window.
    QTest::newRow("licence") << QStringLiteral("frmEula") << QStringLiteral("licence");
    QTest::newRow("search") << QStringLiteral("frmSearch") << QStringLiteral("search");
    // For the main window, opening holds space-separated steps: action names triggered in turn,
    // and "counters", which sets every counter to a large value.
    QTest::newRow("main window") << QStringLiteral("frmMain") << QString();
    QTest::newRow("main window with the strip") << QStringLiteral("frmMain") << "mToolbar";
    QTest::newRow("main window with the file list") << QStringLiteral("frmMain") << "mFileList";
    QTest::newRow("main window with both") << QStringLiteral("frmMain") << "mToolbar mFileList";
    QTest::newRow("main window, strip, large counters")
        << QStringLiteral("frmMain") << "mToolbar counters";
}

void TestWindowLayout::everyWindow() {
    QFETCH(QString, window);
    QFETCH(QString, opening);
    serving::Server server;
    server.add(QStringLiteral("a.zip"), "a");
    server.add(QStringLiteral("b.mp3"), "b");
    ServerWindows windows(*server.parts);
    frmMain& main = windows.main();
    // Upload/Download asks the directory once shown: a loopback port nobody listens on.
    server.parts->peers.directory().setDirectoryServerAddress(
        QStringLiteral("127.0.0.1:%1").arg(freeTcpPort()));
    main.show();
    // A connection held open, so that Active Connections shows a "Connected" row.
    RawClient client(server.port, {RawClient::hold(), RawClient::reset()}, 20000);
    // Waits up to 10 s for the server to count the held connection, so every window opens with one
    // connection in place.
    QTRY_COMPARE_WITH_TIMEOUT(server.connectedSlots(), 1, 10000);

    QWidget* shown = nullptr;
    // own deletes the windows built here at the end of the row; windows opened through the main
    // window are closed instead.
    std::unique_ptr<QWidget> own;
    if (window == QLatin1String("frmMain")) {
        // SkipEmptyParts makes an empty opening, as in the plain "main window" row, run no step at
        // all.
        for (const QString& step : opening.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("counters")) {
                // Nine digits make each counter label far wider than for a small count, so the
                // strip must grow to fit them.
                server.engine->counters().setHitCount(123456789);
                server.engine->counters().setDownloadCount(123456789);
                server.engine->counters().setUploadCount(123456789);
            } else {
                main.findChild<QAction*>(step)->trigger();
            }
        }
        // The counters are measured with the activity pane's layout pass.
        for (const char* name : {"Label2", "Label8", "Label10"}) {
            auto* counter = main.findChild<QLabel*>(QLatin1String(name));
            // QTRY retries until each counter label has been laid out at least as wide as its size
            // hint, which happens only after a layout pass.
            QTRY_VERIFY2(counter->width() >= counter->sizeHint().width(), name);
        }
        shown = &main;
    } else if (opening == QLatin1String("licence")) {
        auto* licence = new frmEula;
        licence->setAgreementText(QStringLiteral("Terms"));
        own.reset(licence);
        shown = licence;
    } else if (opening == QLatin1String("search")) {
        own = std::make_unique<frmSearch>(server.program.path(), server.ui);
        shown = own.get();
    } else {
        // An opening names either a push button on the main window or one of its actions, tried in
        // that order.
        if (auto* button = main.findChild<QPushButton*>(opening))
            button->click();
        else
            main.findChild<QAction*>(opening)->trigger();
        shown = openWindow(qPrintable(window));
    }
    QVERIFY2(shown, qPrintable(window));
    shown->show();
    // Waiting until the window is exposed gives its controls their final geometry before anything
    // is measured.
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    if (auto* connections = qobject_cast<frmActiveConnections*>(shown)) {
        auto* table = connections->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
        // Waits until column 1 holds an exact "Connected" item, so the column-width check includes
        // that state's text.
        QTRY_VERIFY_WITH_TIMEOUT(
            !table->findItems(QStringLiteral("Connected"), Qt::MatchExactly, 1).isEmpty(), 10000);
    }

    const QStringList faults = layoutFaults(shown);
    // All faults are joined with "; " into one failure message, so a single run reports every
    // fault at once.
    QVERIFY2(faults.isEmpty(),
             qPrintable(nameOf(shown) + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
    if (shown == &main && main.centralWidget()->height() > 227) {
        // The strip is in view: so are the three counters and "Click To Minimize".
        for (const char* name : {"Label2", "Label8", "Label10", "Image4"}) {
            auto* control = main.findChild<QWidget*>(QLatin1String(name));
            // Each control's geometry, in its parent's coordinates, must lie wholly inside the
            // central widget's rectangle.
            QVERIFY2(main.centralWidget()->rect().contains(control->geometry()), name);
        }
    }
    client.release();
    // Closing the window hides it, so a later row's openWindow, which finds only visible windows,
    // does not pick it up.
    if (shown != &main && !own)
        shown->close();
}

TAVLO_TEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
