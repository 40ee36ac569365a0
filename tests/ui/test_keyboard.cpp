// The keyboard in every window of the server program: Escape closes a window (through its Cancel
// button where it has one), Enter presses its default button, Alt and a letter open the main
// window's menus, the counter pictures are buttons a keyboard and a screen reader can press, and
// Tab goes through the controls in reading order.
#include "ActiveConnections.h"
#include "ClickableImage.h"
#include "ServerWindows.h"
#include "ServingFixture.h"
#include "frmActiveConnections.h"
#include "frmBanIP.h"
#include "frmConnectPhone.h"
#include "frmDirectory.h"
#include "frmEula.h"
#include "frmHideFileTypes.h"
#include "frmLogViewer.h"
#include "frmMain.h"
#include "frmSelectFile.h"
#include "frmUpload.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// The key as the user types it: to the control that has the focus, from where a key no control
// takes goes on to its window.
void type(QWidget* window, Qt::Key key) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
    QCoreApplication::processEvents();
}

QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}
} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void escapeAndEnter_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("shown"); // what the boxes showed meanwhile
        const QStringList none;
        for (const char* name :
             {"frmActiveConnections", "frmBanIP", "frmServerLog", "frmHideFileTypes",
              "frmSelectFile", "frmUpload", "frmConnectPhone", "frmEula"})
            QTest::addRow("%s: Escape closes", name)
                << QString::fromLatin1(name) << int(Qt::Key_Escape) << true << none;
        QTest::newRow("frmDirectory: Escape is Cancel")
            << "frmDirectory" << int(Qt::Key_Escape) << true
            << QStringList{QStringLiteral("The share folder will not be changed.")};

        QTest::newRow("frmEula: Enter accepts") << "frmEula" << int(Qt::Key_Return) << true << none;
        QTest::newRow("frmBanIP: Enter is Ok") << "frmBanIP" << int(Qt::Key_Enter) << true << none;
        QTest::newRow("frmHideFileTypes: Enter is Ok")
            << "frmHideFileTypes" << int(Qt::Key_Return) << true << none;
        QTest::newRow("frmSelectFile: Enter is Ok")
            << "frmSelectFile" << int(Qt::Key_Return) << false
            << QStringList{QStringLiteral("Please select a file.")};
        QTest::newRow("frmDirectory: Enter is Ok")
            << "frmDirectory" << int(Qt::Key_Return) << false
            << QStringList{QStringLiteral("You have selected %1 for the new share folder.  "
                                          "Continue?")};
        QTest::newRow("frmActiveConnections: no default button")
            << "frmActiveConnections" << int(Qt::Key_Return) << false << none;
        QTest::newRow("frmConnectPhone: no default button")
            << "frmConnectPhone" << int(Qt::Key_Return) << false << none;
    }
    void escapeAndEnter() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(bool, closes);
        QFETCH(QStringList, shown);
        serving::Server server;
        // Upload/Download asks the directory for its list once shown: nobody listens there.
        server.parts->peers.directory().setDirectoryServerAddress(
            QStringLiteral("127.0.0.1:%1").arg(freeTcpPort()));
        ActiveConnections connections(server.engine->interaction(),
                                      [&server] { return server.engine->pool(); });
        server.ui.queueYesNo(false);
        const QString folder = server.share.path();

        QWidget* w = nullptr;
        bool eulaClosed = false;
        bool declined = true;
        if (window == QLatin1String("frmActiveConnections"))
            w = new frmActiveConnections(connections);
        else if (window == QLatin1String("frmBanIP"))
            w = new frmBanIP(*server.engine);
        else if (window == QLatin1String("frmServerLog"))
            w = new frmLogViewer(server.engine->logs(), ServerLogs::Log::Server, server.ui);
        else if (window == QLatin1String("frmHideFileTypes"))
            w = new frmHideFileTypes(server.engine->interaction(), server.engine->share(),
                                     server.parts->content, server.engine->folders());
        else if (window == QLatin1String("frmSelectFile"))
            w = new frmSelectFile(server.engine->interaction(), server.engine->share(),
                                  server.parts->content, folder);
        else if (window == QLatin1String("frmDirectory"))
            w = new frmDirectory(server.ui, folder);
        else if (window == QLatin1String("frmUpload"))
            w = new frmUpload(server.parts->peers, server.ui, folder);
        else if (window == QLatin1String("frmConnectPhone"))
            w = new frmConnectPhone(*server.engine, server.parts->content, nullptr, [] {
                return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
            }); // nothing better to offer than the address set: no button
        else if (window == QLatin1String("frmEula")) {
            auto* eula = new frmEula();
            connect(eula, &frmEula::closed, this, [&](bool d) {
                eulaClosed = true;
                declined = d;
            });
            w = eula;
        }
        QVERIFY(w);
        // Some windows delete themselves once closed.
        const QPointer<QWidget> alive(w);
        const auto cleanUp = qScopeGuard([&] { delete alive.data(); });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        type(w, Qt::Key(key));

        QCOMPARE(!alive || !alive->isVisible(), closes);
        QStringList texts;
        for (const auto& box : server.ui.shown())
            texts << box.text;
        QStringList expected;
        for (const QString& text : shown)
            expected << (text.contains(QLatin1String("%1")) ? text.arg(folder) : text);
        QCOMPARE(texts, expected);
        if (window == QLatin1String("frmEula")) {
            QVERIFY(eulaClosed);
            QVERIFY(!declined); // Escape is the close box, which accepts; Enter is "Accept"
        }
    }

    // Alt and a letter open each menu of the main window; the captions read as before.
    void menusOpenWithAltAndALetter() {
        serving::Server server;
        ServerWindows windows(*server.parts);
        frmMain& main = windows.main();
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QStringList titles;
        QSet<QChar> letters;
        for (QAction* action : main.menuBar()->actions()) {
            const QString text = action->text();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            const QChar letter = text.at(at + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(text));
            letters.insert(letter);
            titles << plain(text);

            QTest::keyClick(&main, letter.toLatin1(), Qt::AltModifier);
            QTRY_VERIFY(action->menu()->isVisible());
            QTest::keyClick(action->menu(), Qt::Key_Escape);
            QTest::keyClick(main.menuBar(), Qt::Key_Escape);
            QTRY_VERIFY(!action->menu()->isVisible());
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Settings"),
                                      QStringLiteral("Tools"), QStringLiteral("Info")}));
    }

    // The counter pictures: named by their tooltips, pressed by a screen reader's action or by
    // the keyboard.
    void counterPicturesAreButtons() {
        serving::Server server;
        ServerWindows windows(*server.parts);
        frmMain& main = windows.main();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        server.engine->counters().setHitCount(5);
        server.engine->counters().setDownloadCount(6);
        server.engine->counters().setUploadCount(7);
        const struct {
            const char* name;
            const char* tip;
        } pictures[] = {{"Image1", "Reset Connections"},
                        {"Image2", "Reset Downloads"},
                        {"Image3", "Reset Uploads"},
                        {"Image4", "Click To Minimize"}};
        for (const auto& picture : pictures) {
            auto* image = main.findChild<ClickableImage*>(QLatin1String(picture.name));
            QVERIFY(image);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(image);
            QVERIFY(face);
            QCOMPARE(face->role(), QAccessible::Button);
            QCOMPARE(face->text(QAccessible::Name), QLatin1String(picture.tip));
            QVERIFY(face->actionInterface());
            QVERIFY(face->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
            QVERIFY(image->focusPolicy() & Qt::TabFocus);
        }
        auto* hits = main.findChild<ClickableImage*>(QStringLiteral("Image1"));
        QAccessible::queryAccessibleInterface(hits)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(server.engine->counters().hitCount(), qint64(0));
        QCOMPARE(server.engine->counters().downloadCount(), qint64(6));
        auto* downloads = main.findChild<ClickableImage*>(QStringLiteral("Image2"));
        QTest::keyClick(downloads, Qt::Key_Space);
        QCOMPARE(server.engine->counters().downloadCount(), qint64(0));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(7));
    }

    // Tab goes through the controls of each window in reading order: down the page, and
    // left to right along a line.
    void tabFollowsReadingOrder_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"frmMain", "frmBanIP", "frmSelectFile", "frmDirectory",
                                 "frmHideFileTypes", "frmEula", "frmActiveConnections"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void tabFollowsReadingOrder() {
        QFETCH(QString, window);
        serving::Server server;
        ActiveConnections connections(server.engine->interaction(),
                                      [&server] { return server.engine->pool(); });
        std::unique_ptr<ServerWindows> program;
        std::unique_ptr<QWidget> own;
        QWidget* w = nullptr;
        const QString folder = server.share.path();
        if (window == QLatin1String("frmMain")) {
            program = std::make_unique<ServerWindows>(*server.parts);
            w = &program->main();
        } else {
            if (window == QLatin1String("frmBanIP"))
                own = std::make_unique<frmBanIP>(*server.engine);
            else if (window == QLatin1String("frmSelectFile"))
                own = std::make_unique<frmSelectFile>(server.engine->interaction(),
                                                      server.engine->share(), server.parts->content,
                                                      folder);
            else if (window == QLatin1String("frmDirectory"))
                own = std::make_unique<frmDirectory>(server.ui, folder);
            else if (window == QLatin1String("frmHideFileTypes"))
                own = std::make_unique<frmHideFileTypes>(
                    server.engine->interaction(), server.engine->share(), server.parts->content,
                    server.engine->folders());
            else if (window == QLatin1String("frmEula"))
                own = std::make_unique<frmEula>();
            else
                own = std::make_unique<frmActiveConnections>(connections);
            w = own.get();
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The chain as Tab walks it, from the first control that takes Tab.
        QList<QWidget*> chain;
        QWidget* first = nullptr;
        for (QWidget* at = w->nextInFocusChain(); at != w; at = at->nextInFocusChain())
            if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) &&
                at->window() == w) {
                if (!first)
                    first = at;
                chain << at;
            }
        QVERIFY(chain.size() >= 2);
        // Each control starts no earlier line than the one before it, unless it stands in a
        // column of its own to the right (a list beside the buttons).
        for (qsizetype i = 1; i < chain.size(); ++i) {
            const QRect before(chain[i - 1]->mapTo(w, QPoint()), chain[i - 1]->size());
            const QRect now(chain[i]->mapTo(w, QPoint()), chain[i]->size());
            const bool below = now.top() >= before.top() - 4;
            const bool rightColumn = now.left() >= before.right() - 4;
            QVERIFY2(below || rightColumn,
                     qPrintable(chain[i - 1]->objectName() + QStringLiteral(" then ") +
                                chain[i]->objectName()));
        }
    }
};

TAVLO_TEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
