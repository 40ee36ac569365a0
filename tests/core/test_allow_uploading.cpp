/*
 * Builds the whole server with its windows on a fresh program folder and emptied settings. It then
 * checks that the "Allow Uploading" menu item and the engine's option move together in both
 * directions, with the stored setting updated each time.
 */
#include "AppSettings.h"
#include "ScriptedInteraction.h"
#include "ServerEngine.h"
#include "ServerParts.h"
#include "ServerWindows.h"
#include "TestEnvironment.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QTest>

// "Allow Uploading": the engine owns the option, the menu's check mark shows it, and the
// setting "Uploading" follows every change at once.
class TestAllowUploading : public QObject {
    Q_OBJECT

private slots:
    void checkMarkAndOptionFollowEachOther() {
        // The settings are emptied first, so "Uploading" starts unset rather than holding a value
        // from an earlier run.
        clearSettings();
        TempProgramFolder program;
        ScriptedInteraction ui;
        ServerParts parts(program.path(), ui);
        ServerEngine& engine = parts.engine;
        ServerWindows windows(parts);
        frmMain& window = windows.main();
        auto* item = window.findChild<QAction*>(QStringLiteral("mAllowUploading"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Allow Uploading"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        QCOMPARE(AppSettings().value(QStringLiteral("Uploading")), QString());

        // trigger toggles the checkable item, as a click would.
        item->trigger();
        QVERIFY(engine.uploadPolicy().uploadingAllowed());
        QCOMPARE(AppSettings().value(QStringLiteral("Uploading")), QStringLiteral("True"));

        // The option is changed in the engine, not in the menu, and the check mark and the setting
        // must still follow.
        engine.uploadPolicy().setUploadingAllowed(false);
        QVERIFY(!item->isChecked());
        QCOMPARE(AppSettings().value(QStringLiteral("Uploading")), QStringLiteral("False"));
    }
};

TAVLO_TEST_MAIN(TestAllowUploading)
#include "test_allow_uploading.moc"
