// The site content's items in the main window: the Hit Counter submenu, Set IP Address and the
// shared-file list.
#include "ContentFixtures.h"
#include "ScriptedInteraction.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerWindows.h"
#include "SiteContent.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using namespace fixture;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}
QStringList captions(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << a->text();
    return out;
}
} // namespace

class TestContentWindows : public QObject {
    Q_OBJECT
private slots:
    void init() {
        clearSettings();
        ui_.clear();
        share_ = std::make_unique<TempFolder>();
        populate(*share_, {s("a.zip"), s("b.mp3")});
        share_->write(s("index.htm"), "<p><a href=/files.htm>Files</a></p>\r\n");
        parts_ = std::make_unique<ServerParts>(program_.path(), ui_);
        engine_ = &parts_->engine;
        engine_->share().setShareFolder(share_->path());
        engine_->share().setLocalIP(s("10.0.0.5"));
        windows_ = std::make_unique<ServerWindows>(*parts_);
        window_ = &windows_->main();
    }
    void cleanup() {
        windows_.reset();
        parts_.reset();
        share_.reset();
    }

    void hitCounterMenuTree() {
        QMenu* settings = menu("mSettings");
        QMenu* hitCounter = menu("mHitCounter");
        QVERIFY(settings->actions().contains(hitCounter->menuAction()));
        QCOMPARE(captions(hitCounter),
                 (QStringList{s("Enabled"), s("Accumulate"), s("Reset On Startup"), s("Customize"),
                              s("Enter Value")}));
        QCOMPARE(captions(menu("mCustomize")), QStringList{s("Text")});
        QCOMPARE(captions(menu("mHCText")),
                 (QStringList{s("Font"), s("Color"), s("Position"), s("String")}));
        QCOMPARE(captions(menu("mHCFont")),
                 (QStringList{s("Default"), s("Sans-Serif"), s("Cursive"), s("Fantasy"),
                              s("Monospace")}));
        QCOMPARE(captions(menu("mHCColor")),
                 (QStringList{s("Default"), s("Black"), s("White"), s("Yellow"), s("Green"),
                              s("Red"), s("Blue"), s("Orange"), s("Purple"), s("Silver")}));
        QCOMPARE(captions(menu("mHCPosition")), (QStringList{s("Left"), s("Center"), s("Right")}));
        int items = 0;
        for (QMenu* m : hitCounter->findChildren<QMenu*>())
            items += m->actions().size();
        QCOMPARE(items + hitCounter->actions().size(), 28);
        QVERIFY(settings->actions().contains(action("mIPAddress")));
    }

    // The check marks follow the plain code, whichever side changes it.
    void checkMarksAreTheState() {
        action("mHCBlue")->trigger();
        action("mHCRed")->trigger();
        QVERIFY(!action("mHCBlue")->isChecked());
        QVERIFY(action("mHCRed")->isChecked());
        QCOMPARE(engine_->settings().value(s("HCColor")), s("8"));
        action("mHCRed")->trigger();
        QVERIFY(!action("mHCRed")->isChecked());
        QCOMPARE(engine_->settings().value(s("HCColor")), s("8"));

        action("mResetOnStartup")->trigger();
        QVERIFY(action("mResetOnStartup")->isChecked());
        QVERIFY(!action("mAccumulate")->isChecked());

        engine_->settings().setFlag(s("HitCounter"), true);
        engine_->settings().setValue(s("HCFont"), s("3"));
        parts_->content.hitCounter().restore();
        QVERIFY(action("mHCEnabled")->isChecked());
        QVERIFY(action("mFFantasy")->isChecked());
        QVERIFY(action("mHCLeft")->isChecked());
    }

    void enterValueShowsBesideHits() {
        action("mHCEnterValue")->trigger();
        QCOMPARE(ui_.messages(), QStringList{s("Please enable the hit counter first.")});
        action("mHCEnabled")->trigger();
        QVERIFY(action("mHCEnabled")->isChecked());
        ui_.queueInput(s("x"));
        ui_.queueInput(s("500"));
        action("mHCEnterValue")->trigger();
        QCOMPARE(window_->findChild<QLabel*>(s("Label2"))->text(), s("500"));
    }

    void sharedFileListFollowsTheCatalogue() {
        auto* list = window_->findChild<QListWidget*>(s("ListView1"));
        QCOMPARE(list->count(), 0);
        parts_->content.reloadShareFolder();
        auto shown = [list] {
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names << list->item(i)->text();
            return names;
        };
        QCOMPARE(shown(),
                 (QStringList{s("A.ZIP"), s("B.MP3"), s("FILES_BLANK.HTM"), s("INDEX.HTM")}));
        QFile::remove(share_->file(s("b.mp3")));
        parts_->content.reloadShareFolder(); // files.htm now exists and is offered too
        QCOMPARE(shown(),
                 (QStringList{s("A.ZIP"), s("FILES.HTM"), s("FILES_BLANK.HTM"), s("INDEX.HTM")}));
    }

    void setIPAddressItem() {
        ui_.queueInput(s("10.9.9.9"));
        action("mIPAddress")->trigger();
        QCOMPARE(ui_.messages(), QStringList{s("IP address successfully changed.")});
        QCOMPARE(window_->findChild<QLabel*>(s("Label4"))->text(), s("10.9.9.9"));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))),
                 QByteArray("<p><a href=http://10.9.9.9/files.htm>Files</a></p>\r\n\r\n"));
        QCOMPARE(window_->findChild<QListWidget*>(s("ListView1"))->count(), 5);

        // A failure is reported, not passed off as success: files.htm cannot be written where
        // a folder holds its name.
        QFile::remove(share_->file(s("files.htm")));
        QVERIFY(QDir(share_->path()).mkdir(s("files.htm")));
        ui_.clear();
        ui_.queueInput(s("10.1.1.1"));
        action("mIPAddress")->trigger();
        QCOMPARE(ui_.messages(), QStringList{s("Error in mIPAddress_Click")});
    }

private:
    QMenu* menu(const char* name) {
        auto* m = window_->findChild<QMenu*>(s(name));
        if (!m)
            qFatal("no menu %s", name);
        return m;
    }
    QAction* action(const char* name) {
        auto* a = window_->findChild<QAction*>(s(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

    TempProgramFolder program_;
    ScriptedInteraction ui_;
    std::unique_ptr<TempFolder> share_;
    std::unique_ptr<ServerParts> parts_;
    ServerEngine* engine_ = nullptr;
    std::unique_ptr<ServerWindows> windows_;
    frmMain* window_ = nullptr;
};

TAVLO_TEST_MAIN(TestContentWindows)
#include "test_content_windows.moc"
