#include "ProgramFolders.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

// Which folder holds which file: a writable program folder holds everything; installed
// read-only, written files and edited templates live in the user's folder.
class TestProgramFolders : public QObject {
    Q_OBJECT

private slots:
    void eachKindOfFileHasItsFolder_data() {
        QTest::addColumn<bool>("installWritable");
        QTest::addColumn<bool>("laterStart"); // the user's folder exists with an edited template
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QByteArray>("templateBytes"); // what the template path holds

        QTest::newRow("writable folder, first start")
            << true << false << false << QByteArray("shipped");
        QTest::newRow("writable folder, later start")
            << true << true << false << QByteArray("shipped");
        QTest::newRow("read-only folder, first start")
            << false << false << true << QByteArray("shipped");
        QTest::newRow("read-only folder, later start, edited template kept")
            << false << true << true << QByteArray("edited by the user");
    }
    void eachKindOfFileHasItsFolder() {
        QFETCH(bool, installWritable);
        QFETCH(bool, laterStart);
        QFETCH(bool, separate);
        QFETCH(QByteArray, templateBytes);

        TempFolder install;
        install.write(QStringLiteral("files_blank.htm"), "shipped");
        install.write(QStringLiteral("help.htm"), "help");
        TempFolder home;
        const QString user = home.file(QStringLiteral("share/Tavlo_WebServer"));
        if (laterStart)
            home.write(QStringLiteral("share/Tavlo_WebServer/files_blank.htm"),
                       "edited by the user");

        const ProgramFolders folders =
            ProgramFolders::decide(install.path(), installWritable, user);
        const QString writtenIn = separate ? user : install.path();
        QCOMPARE(folders.separate(), separate);
        QCOMPARE(folders.installFolder(), install.path());
        QCOMPARE(folders.writtenFolder(), writtenIn);
        // The user's folder is made at the first start that needs it, and only then.
        QCOMPARE(QFileInfo(user).isDir(), separate || laterStart);

        QCOMPARE(folders.shipped(QStringLiteral("help.htm")),
                 install.file(QStringLiteral("help.htm")));
        QCOMPARE(folders.program(QStringLiteral("search")), install.file(QStringLiteral("search")));
        QCOMPARE(folders.written(QStringLiteral("serverlog.dat")),
                 writtenIn + QStringLiteral("/serverlog.dat"));

        const QString blank = folders.editableTemplate(QStringLiteral("files_blank.htm"));
        QCOMPARE(blank, writtenIn + QStringLiteral("/files_blank.htm"));
        QCOMPARE(readFileBytes(blank), templateBytes);
        QVERIFY(QFileInfo(blank).isWritable() || !separate);
        // The shipped file itself is never touched.
        QCOMPARE(readFileBytes(install.file(QStringLiteral("files_blank.htm"))),
                 QByteArray("shipped"));
    }

    void templateCopyIsNeverReplacedLater() {
        TempFolder install;
        install.write(QStringLiteral("result_blank.htm"), "version 1");
        TempFolder user;
        const ProgramFolders folders = ProgramFolders::decide(install.path(), false, user.path());
        const QString copy = folders.editableTemplate(QStringLiteral("result_blank.htm"));
        QCOMPARE(copy, user.file(QStringLiteral("result_blank.htm")));
        user.write(QStringLiteral("result_blank.htm"), "my page");
        install.write(QStringLiteral("result_blank.htm"), "version 2"); // an upgrade
        QCOMPARE(readFileBytes(folders.editableTemplate(QStringLiteral("result_blank.htm"))),
                 QByteArray("my page"));
    }

    void missingShippedTemplateIsNotInventedInTheUserFolder() {
        TempFolder install;
        TempFolder user;
        const ProgramFolders folders = ProgramFolders::decide(install.path(), false, user.path());
        QCOMPARE(folders.editableTemplate(QStringLiteral("full.htm")),
                 install.file(QStringLiteral("full.htm")));
        QVERIFY(!QFileInfo::exists(user.file(QStringLiteral("full.htm"))));
    }

    void writtenFilesGetTheirSubFolders() {
        TempFolder install;
        TempFolder user;
        const ProgramFolders folders = ProgramFolders::decide(install.path(), false, user.path());
        const QString cache = folders.written(QStringLiteral("servers/192.0.2.1.dat"));
        QCOMPARE(cache, user.file(QStringLiteral("servers/192.0.2.1.dat")));
        QVERIFY(QFileInfo(user.file(QStringLiteral("servers"))).isDir());
    }

    void aPlainFolderHoldsEverything() {
        const ProgramFolders folders(QStringLiteral("/opt/portable"));
        QVERIFY(!folders.separate());
        QCOMPARE(folders.written(QStringLiteral("banlist.dat")),
                 QStringLiteral("/opt/portable/banlist.dat"));
        QCOMPARE(folders.editableTemplate(QStringLiteral("index.htm")),
                 QStringLiteral("/opt/portable/index.htm"));
    }

    void theUserFolderFollowsXdgDataHome() {
        TempFolder data;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        QCOMPARE(ProgramFolders::userDataFolder(), data.file(QStringLiteral("Tavlo_WebServer")));
        qputenv("XDG_DATA_HOME", saved);
    }

    void writableAsksTheSystem() {
        TempFolder folder;
        QVERIFY(ProgramFolders::writable(folder.path()));
        QVERIFY(!ProgramFolders::writable(folder.file(QStringLiteral("missing"))));
        if (::geteuid() == 0)
            QSKIP("root may write into any folder whatever its mode");
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        const bool writable = ProgramFolders::writable(folder.path());
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!writable);
    }
};

TAVLO_TEST_MAIN_CORE(TestProgramFolders)
#include "test_program_folders.moc"
