// The window "Search": its start-up, the File menu and a run started with its button.

#include "DirectoryServer.h"
#include "HttpFixtureServer.h"
#include "ScriptedInteraction.h"
#include "SearchFixtures.h"
#include "SettingsStore.h"
#include "frmSearch.h"

#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace searching;
using namespace Qt::StringLiterals;

namespace {
struct Window {
    TempProgramFolder program;
    ScriptedInteraction ui;
    std::unique_ptr<frmSearch> window;

    Window() {
        writeFile(program.file(QStringLiteral("result_blank.htm")), kBlank);
        window = std::make_unique<frmSearch>(program.path(), ui);
        window->show();
    }
    template <typename T> T* control(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    QString label(const char* name) const { return control<QLabel>(name)->text(); }
    void trigger(const char* action) const { control<QAction>(action)->trigger(); }
};

// A directory that lists itself, offering one file.
struct OneServer {
    HttpFixtureServer server;
    OneServer() {
        const QByteArray address = server.address().toUtf8();
        server.setBody(QStringLiteral("/list.htm"),
                       page({"<p class=MsoNormal><a href=http://" + address + ">x</a></p>"}));
        server.setBody(QStringLiteral("/files.htm"), page({"<p class=MsoNormal><a href=http://" +
                                                           address + "/MY%20SONG.MP3>x</a></p>"}));
    }
};

// Files of the settings store the tests use in place of the user's.
QStringList settingsFiles() {
    QStringList files;
    QDirIterator it(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}
} // namespace

class TestSearchWindow : public QObject {
    Q_OBJECT
private slots:
    void startUp() {
        Window w;
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Search"));
        QCOMPARE(w.label("Label3"), DirectoryServerAddress());
        QCOMPARE(w.label("Label7"), QStringLiteral("Ready"));
        QCOMPARE(w.label("Label5"), QStringLiteral("0"));
        QCOMPARE(w.label("Label1"), QStringLiteral("Enter Search String:"));
        QCOMPARE(w.control<QPushButton>("Command1")->text(), QStringLiteral("Search"));
        QVERIFY(w.control<QLineEdit>("Text1")->text().isEmpty());
        // The design size, wider only where the caption's font needs it; the caption stays whole.
        QVERIFY(w.window->centralWidget()->height() >= 160);
        QVERIFY(w.window->centralWidget()->width() >= 457);
        auto* caption1 = w.control<QLabel>("Label1");
        QVERIFY(caption1->x() + caption1->sizeHint().width() <= w.control<QLineEdit>("Text1")->x());
        // The value stands beside its caption, on the same line.
        const QRect matches = w.control<QLabel>("Label5")->geometry();
        QCOMPARE(matches.topLeft(), QPoint(128, 120));
        QCOMPARE(matches.top(), w.control<QLabel>("Label4")->y());
        QVERIFY(matches.width() >= 57);
        const QFont caption = w.control<QLabel>("Label7")->font();
        QVERIFY(caption.bold());
        QCOMPARE(caption.pointSizeF(), 9.75);
        QVERIFY(!w.control<QLabel>("Label8")->font().bold());
        QCOMPARE(w.control<QAction>("mMainServerIP")->text(), QStringLiteral("Main Server IP"));
        QCOMPARE(w.control<QAction>("mHelp")->text(), QStringLiteral("Help"));
    }

    // The directory asked at start is the server program's setting DirectoryServer.
    void startsWithTheServersDirectorySetting_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        const QString lanOnly = QStringLiteral("(local network only)");
        QTest::newRow("unset") << false << QString() << DirectoryServerAddress()
                               << DirectoryServerAddress() << QStringLiteral("Ready");
        QTest::newRow("set") << true << QStringLiteral("dir.lan:8000")
                             << QStringLiteral("dir.lan:8000") << QStringLiteral("dir.lan:8000")
                             << QStringLiteral("Ready");
        QTest::newRow("empty") << true << QString() << QString() << lanOnly
                               << QStringLiteral("Ready");
        QTest::newRow("invalid") << true << QStringLiteral("x/../y") << QString() << lanOnly
                                 << QLatin1String(DirectoryTexts::Refused) +
                                        QStringLiteral("x/../y");
    }
    void startsWithTheServersDirectorySetting() {
        QFETCH(bool, stored);
        QFETCH(QString, value);
        QFETCH(QString, asked);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        clearSettings();
        if (stored)
            StoreDirectoryServer(value);
        Window w;
        QCOMPARE(w.window->run().searchServerAddress(), asked);
        QCOMPARE(w.label("Label3"), shown);
        QCOMPARE(w.label("Label7"), status);
        QFile::remove(OpenSettingsStore().fileName()); // as the other tests expect: no file
    }

    void mainServerIpAsksUntilAnsweredAndIsForgotten() {
        {
            Window w;
            w.ui.queueInput(QString());
            w.ui.queueInput(QStringLiteral("10.1.2.3/other.htm?")); // no plain address
            w.ui.queueInput(QStringLiteral("10.1.2.3:8080"));
            w.trigger("mMainServerIP");
            QCOMPARE(w.ui.texts(QStringLiteral("input")),
                     QStringList(3, QStringLiteral("Enter the IP of the main server.")));
            QCOMPARE(w.label("Label3"), QStringLiteral("10.1.2.3:8080"));
            QCOMPARE(w.window->run().searchServerAddress(), QStringLiteral("10.1.2.3:8080"));
        }
        // The next start begins with the built-in address again; nothing was stored.
        Window next;
        QCOMPARE(next.label("Label3"), DirectoryServerAddress());
        QCOMPARE(settingsFiles(), QStringList{});

        // When the program ends meanwhile, the prompt stops asking and nothing changes.
        next.ui.queueInput(QString());
        next.ui.onNextInput([&](const QString&) { next.ui.setEnding(); });
        next.trigger("mMainServerIP");
        QCOMPARE(next.ui.texts(QStringLiteral("input")).size(), 1);
        QCOMPARE(next.label("Label3"), DirectoryServerAddress());
    }

    void helpOpensTheProgramFoldersPage() {
        Window w;
        w.trigger("mHelp");
        QCOMPARE(w.ui.texts(QStringLiteral("open")),
                 QStringList{w.program.file(QStringLiteral("help.htm"))});
    }

    void searchButtonRunsWithTheButtonDisabled() {
        OneServer directory;
        Window w;
        w.ui.queueInput(directory.server.address());
        w.trigger("mMainServerIP");
        auto* button = w.control<QPushButton>("Command1");
        QStringList seen; // the status line and the button at every pause
        w.window->run().setPause(
            [&](int) { seen << w.label("Label7") + (button->isEnabled() ? u" +"_s : u" -"_s); });

        button->click();
        QCOMPARE(w.ui.messages(), QStringList{QStringLiteral("You must enter a search string.")});
        QCOMPARE(w.label("Label5"), QStringLiteral("0"));
        QVERIFY(seen.isEmpty());

        w.control<QLineEdit>("Text1")->setText(QStringLiteral("song"));
        button->click();
        QCOMPARE(seen.size(), 9);
        QCOMPARE(seen.first(), QStringLiteral("Getting server list from main server... -"));
        QCOMPARE(seen.last(), QStringLiteral("Done -"));
        QCOMPARE(w.label("Label5"), QStringLiteral("1"));
        QCOMPARE(w.label("Label7"), QStringLiteral("Ready"));
        QVERIFY(button->isEnabled());
        QCOMPARE(w.ui.texts(QStringLiteral("open")),
                 QStringList{w.program.file(QStringLiteral("result.htm"))});
    }

    void closingDuringARunEndsIt() {
        OneServer directory;
        Window w;
        w.window->run().setSearchServerAddress(directory.server.address());
        QSignalSpy closed(w.window.get(), &frmSearch::closed);
        w.window->run().setPause([&](int) {
            if (w.label("Label7") == QStringLiteral("Initializing search..."))
                w.window->close();
        });
        w.control<QLineEdit>("Text1")->setText(QStringLiteral("song"));
        w.control<QPushButton>("Command1")->click();

        QCOMPARE(closed.count(), 1);
        QVERIFY(w.ui.ending());
        QVERIFY(!w.window->run().running());
        QCOMPARE(w.label("Label7"), QStringLiteral("Initializing search..."));
        QCOMPARE(directory.server.requests(), QStringList{QStringLiteral("/list.htm")});
        QVERIFY(!QFile::exists(w.program.file(QStringLiteral("result.htm"))));
        QVERIFY(w.ui.texts(QStringLiteral("open")).isEmpty());
    }
};

TAVLO_TEST_MAIN(TestSearchWindow)
#include "test_search_window.moc"
