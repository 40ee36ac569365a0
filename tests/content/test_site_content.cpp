// The share folder as the engine holds it: the load sequence's content steps, the reload, and
// "Set IP Address".
#include "Catalogue.h"
#include "ContentFixtures.h"
#include "LoadSequence.h"
#include "PageStore.h"
#include "RecordingActivity.h"
#include "ScriptedInteraction.h"
#include "ServerParts.h"
#include "SetIPAddress.h"
#include "SiteContent.h"
#include "StartupWindows.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace fixture;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Later runs ask nothing of these windows.
class NoStartupWindows : public StartupWindows {
public:
    bool showLicence(const QString&) override { throw std::logic_error("licence shown"); }
    std::optional<QString> chooseShareFolder() override {
        throw std::logic_error("folder dialog shown");
    }
};

const QByteArray kIndex =
    "<html>\r\n<div class=Section1>\r\n<p><a href=/files.htm>Files</a></p>\r\n"
    "<p><a href=/help.htm>Help</a>&nbsp;</p>\r\n</div>\r\n</html>\r\n";

QByteArray indexWith(const QByteArray& address, int emptyLines) {
    return "<html>\r\n<div class=Section1>\r\n<p><a href=http://" + address +
           "/files.htm>Files</a></p>\r\n<p><a href=http://" + address +
           "/help.htm>Help</a>&nbsp;</p>\r\n</div>\r\n</html>\r\n" +
           QByteArray("\r\n").repeated(emptyLines);
}
} // namespace

class TestSiteContent : public QObject {
    Q_OBJECT
private slots:
    void init() {
        clearSettings();
        ui_.clear();
        QFile::remove(program_.file(s("filetypes.dat")));
        share_ = std::make_unique<TempFolder>();
        populate(*share_, {s("a.zip"), s("b.mp3")});
        share_->write(s("index.htm"), kIndex);
        parts_ = std::make_unique<ServerParts>(program_.path(), ui_);
        engine_ = &parts_->engine;
        engine_->setShareFolder(share_->path());
        engine_->setLocalIP(s("10.0.0.5"));
        engine_->settings().setValue(s("ip"), s("10.0.0.5"));
    }
    void cleanup() {
        parts_.reset();
        share_.reset();
    }

    void reloadFillsTheSharedFileList() {
        SiteContent& site = engine_->content();
        QSignalSpy changed(&site, &SiteContent::sharedFilesChanged);
        site.reloadShareFolder();
        QCOMPARE(changed.size(), 2); // emptied, then filled
        const QStringList expected{s("A.ZIP"), s("B.MP3"), s("FILES_BLANK.HTM"), s("INDEX.HTM")};
        QCOMPARE(changed.last().first().toStringList(), expected);
        QCOMPARE(site.offeredFiles(), expected);
        QVERIFY(site.pageExists(s("index.htm")));
        QVERIFY(readFileBytes(share_->file(s("files.htm"))).contains(entry("10.0.0.5", "B.MP3")));
    }

    // Names equal but for case are each offered under their exact name and open their own
    // file; another spelling opens the same one of them in the page store and the catalogue.
    void namesEqualButForCaseOpenTheirOwn() {
        share_->write(s("Page.htm"), "mixed");
        share_->write(s("PAGE.HTM"), "upper");
        SiteContent& site = engine_->content();
        site.reloadShareFolder();
        QVERIFY(site.offeredFiles().contains(s("Page.htm")));
        QVERIFY(site.offeredFiles().contains(s("PAGE.HTM")));
        QCOMPARE(site.pageText(s("Page.htm")), QByteArray("mixed\r\n"));
        QCOMPARE(site.pageText(s("PAGE.HTM")), QByteArray("upper\r\n"));
        QCOMPARE(site.fileDiskName(s("Page.htm")), s("Page.htm"));
        QCOMPARE(site.fileDiskName(s("PAGE.HTM")), s("PAGE.HTM"));
        const QString opened = site.pageDiskName(s("page.htm"));
        QVERIFY(opened == s("Page.htm") || opened == s("PAGE.HTM"));
        QCOMPARE(site.fileDiskName(s("page.htm")), opened);
    }

    void setIPAddressRebuildsThePages() {
        engine_->content().reloadShareFolder();
        QSignalSpy address(engine_, &ServerEngine::localIPChanged);
        ui_.queueInput(QString());
        ui_.queueYesNo(false); // no, ask again
        ui_.queueInput(s("192.168.1.9:8080"));
        QVERIFY(SetIPAddress(*engine_));

        QCOMPARE(ui_.texts(s("input")), QStringList(2, s("Enter your IP address")));
        QCOMPARE(ui_.texts(s("question")),
                 QStringList{s(
                     "You did not enter an IP, would you like to continue using the current IP?")});
        QCOMPARE(ui_.messages(), QStringList{s("IP address successfully changed.")});
        QCOMPARE(ui_.shown().last().icon, UserInteraction::Icon::Information);
        QCOMPARE(engine_->localIP(), s("192.168.1.9:8080"));
        QCOMPARE(address.size(), 1);
        QCOMPARE(engine_->settings().value(s("ip")), s("192.168.1.9:8080"));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), indexWith("192.168.1.9:8080", 1));
        // files.htm was reset before the reload, so it lists itself now, with the new address.
        QCOMPARE(
            readFileBytes(share_->file(s("files.htm"))),
            filesPage({entry("192.168.1.9:8080", "INDEX.HTM"),
                       entry("192.168.1.9:8080", "FILES_BLANK.HTM"),
                       entry("192.168.1.9:8080", "FILES.HTM"), entry("192.168.1.9:8080", "B.MP3"),
                       entry("192.168.1.9:8080", "A.ZIP")}));
        QVERIFY(!engine_->content().fileDiskName(s("files.htm")).isEmpty());

        ui_.queueInput(s("10.1.1.1")); // each rewrite of index.htm leaves one more empty line
        QVERIFY(SetIPAddress(*engine_));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), indexWith("10.1.1.1", 2));
    }

    void setIPAddressKeepingTheCurrentOne() {
        engine_->content().reloadShareFolder();
        const QByteArray files = readFileBytes(share_->file(s("files.htm")));
        ui_.queueInput(QString());
        ui_.queueYesNo(true);
        QVERIFY(!SetIPAddress(*engine_));
        QVERIFY(ui_.messages().isEmpty());
        QCOMPARE(engine_->localIP(), s("10.0.0.5"));
        QCOMPARE(engine_->settings().value(s("ip")), s("10.0.0.5"));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), kIndex);
        QCOMPARE(readFileBytes(share_->file(s("files.htm"))), files);
    }

    void setIPAddressStopsOnceTheProgramEnds_data() {
        QTest::addColumn<QString>("endDuring");
        QTest::addColumn<int>("boxes");     // address boxes shown
        QTest::addColumn<int>("questions"); // questions asked
        QTest::newRow("already ending") << s("before") << 0 << 0;
        QTest::newRow("address box, answered as it closed") << s("input") << 1 << 0;
        QTest::newRow("keep-current question, answered No") << s("question") << 1 << 1;
    }
    // Every box returns at once, unanswered, once the program is ending: asking again would never
    // stop. The address stays as it was and no page is rewritten.
    void setIPAddressStopsOnceTheProgramEnds() {
        QFETCH(QString, endDuring);
        QFETCH(int, boxes);
        QFETCH(int, questions);
        engine_->content().reloadShareFolder();
        const QByteArray files = readFileBytes(share_->file(s("files.htm")));
        QSignalSpy address(engine_, &ServerEngine::localIPChanged);
        const auto endNow = [this](const QString&) { ui_.setEnding(); };
        if (endDuring == s("before")) {
            ui_.setEnding();
        } else if (endDuring == s("input")) {
            ui_.onNextInput(endNow);
            ui_.queueInput(s("192.168.1.9"));
        } else {
            ui_.queueInput(QString());
            ui_.onNextQuestion(endNow);
            ui_.queueYesNo(false);
        }

        QVERIFY(!SetIPAddress(*engine_));

        QCOMPARE(ui_.texts(s("input")).size(), boxes);
        QCOMPARE(ui_.texts(s("question")).size(), questions);
        QVERIFY(ui_.messages().isEmpty());
        QCOMPARE(engine_->localIP(), s("10.0.0.5"));
        QCOMPARE(address.size(), 0);
        QCOMPARE(engine_->settings().value(s("ip")), s("10.0.0.5"));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), kIndex);
        QCOMPARE(readFileBytes(share_->file(s("files.htm"))), files);
    }

    // A later run: files.htm reset and rebuilt with the known types, counter restored.
    void loadSequenceBuildsTheContent() {
        prepareRun();
        writeProgramFile("filetypes.dat", "MP31\r\n");
        AppSettings& settings = engine_->settings();
        settings.setFlag(s("HitCounter"), true);
        settings.setFlag(s("HCAccumulate"), true);
        settings.setValue(s("HCCount"), s("990"));
        share_->write(s("files.htm"), "stale");

        NoStartupWindows windows;
        QCOMPARE(runLoadSequence(*engine_, windows), LoadResult::Loaded);
        QVERIFY2(ui_.shown().isEmpty(), qPrintable(ui_.messages().join(s("|"))));
        SiteContent& site = engine_->content();
        QVERIFY(site.fileDiskName(s("b.mp3")).isEmpty());
        QVERIFY(!site.fileDiskName(s("FILES.HTM")).isEmpty());
        QCOMPARE(readFileBytes(share_->file(s("files.htm"))),
                 filesPage({entry("10.0.0.5", "INDEX.HTM"), entry("10.0.0.5", "FILES_BLANK.HTM"),
                            entry("10.0.0.5", "FILES.HTM"), entry("10.0.0.5", "A.ZIP")}));
        QCOMPARE(engine_->hitCount(), qint64(990));
        QVERIFY(site.hitCounter().enabled());
        engine_->served().homePageVisit();
        site.hitCounter().countStore().flush();
        QCOMPARE(settings.value(s("HCCount")), s("991"));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), kIndex); // known address: untouched
    }

    void tooManyTypesFailTheLoad() {
        prepareRun();
        QByteArray types;
        for (int i = 0; i <= 100; ++i)
            types += "T" + QByteArray::number(i) + "0\r\n";
        writeProgramFile("filetypes.dat", types);
        QVERIFY(engine_->logs().open());
        RecordingActivity pane;
        engine_->setActivitySink(&pane);
        NoStartupWindows windows;
        QCOMPARE(runLoadSequence(*engine_, windows), LoadResult::Failed);
        QCOMPARE(ui_.messages(), QStringList{s("There was an error loading main form.")});
        QVERIFY(engine_->listener().state() != EventSocket::State::Listening);
        // The box keeps its text; the pane and the server log say where and why.
        const QString cause =
            s(" Loading stopped at loading filetypes.dat: filetypes.dat holds more than 100 types");
        QVERIFY2(pane.allText().startsWith(s("\r\n")) && pane.allText().endsWith(cause),
                 qPrintable(pane.allText()));
        engine_->logs().close();
        QVERIFY(readFileBytes(program_.file(s("serverlog.dat")))
                    .endsWith(QByteArray(cause.toUtf8() + "\r\n")));
        engine_->setActivitySink(nullptr);
    }

    // A share folder without the files template (deleted, or never there) starts: the template
    // is put back from the program's copy, said in one pane line. A file that cannot be written
    // stops the load, and the pane names it with the system's reason.
    void startUpPutsBackAMissingTemplate() {
        prepareRun();
        QVERIFY(QFile::remove(share_->file(s("files_blank.htm"))));
        RecordingActivity pane;
        engine_->setActivitySink(&pane);
        NoStartupWindows windows;
        QCOMPARE(runLoadSequence(*engine_, windows), LoadResult::Loaded);
        QVERIFY2(ui_.shown().isEmpty(), qPrintable(ui_.messages().join(s("|"))));
        QCOMPARE(readFileBytes(share_->file(s("files_blank.htm"))),
                 readFileBytes(program_.file(s("files_blank.htm"))));
        QCOMPARE(pane.allText().count(s("files_blank.htm was missing from the share folder and has "
                                        "been put back from the program's copy.")),
                 1);
        QVERIFY(readFileBytes(share_->file(s("files.htm"))).contains(entry("10.0.0.5", "A.ZIP")));
        QCOMPARE(engine_->listener().state(), EventSocket::State::Listening);
        engine_->setActivitySink(nullptr);
    }

    void loadErrorNamesTheFileAndReason() {
        prepareRun();
        QFile::remove(share_->file(s("files.htm")));
        QVERIFY(QDir(share_->path()).mkdir(s("files.htm")));
        RecordingActivity pane;
        engine_->setActivitySink(&pane);
        NoStartupWindows windows;
        QCOMPARE(runLoadSequence(*engine_, windows), LoadResult::Failed);
        QCOMPARE(ui_.messages(), QStringList{s("There was an error loading main form.")});
        // The step, the file and the system's reason, whatever words the system uses for it.
        const QString cause = s(" Loading stopped at resetting files.htm: cannot write ") +
                              share_->file(s("files.htm")) + s(": ");
        const qsizetype at = pane.allText().lastIndexOf(cause);
        QVERIFY2(at >= 0 && pane.allText().size() > at + cause.size(), qPrintable(pane.allText()));
        engine_->setActivitySink(nullptr);
    }

    void firstAddressIsWrittenIntoTheIndex() {
        prepareRun();
        engine_->settings().setValue(s("ip"), QString());
        ui_.queueInput(QString());
        ui_.queueInput(s("any text at all"));
        NoStartupWindows windows;
        QCOMPARE(runLoadSequence(*engine_, windows), LoadResult::Loaded);
        QCOMPARE(ui_.messages(), QStringList{s("The IP entered is invalid.  Please try again.")});
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), indexWith("any text at all", 1));
        QVERIFY(readFileBytes(share_->file(s("files.htm")))
                    .contains(entry("any text at all", "A.ZIP")));
    }

    // The templates the program installs work with the generator.
    void installedTemplates() {
        TempFolder share;
        for (const char* name : {"files_blank.htm", "index.htm"})
            QVERIFY(QFile::copy(program_.file(s(name)), share.file(s(name))));
        share.write(s("song.mp3"), "x");
        share.write(s("café.mp3"), "x");
        engine_->setShareFolder(share.path());
        engine_->setLocalIP(s("10.0.0.5"));
        SiteContent& site = engine_->content();
        site.UpdateIndexIP();
        site.reloadShareFolder();
        const QByteArray index = readFileBytes(share.file(s("index.htm")));
        QVERIFY(index.contains("\r\n<p><a href=http://10.0.0.5/files.htm>Files</a></p>\r\n"));
        QVERIFY(index.contains("\r\n<p><a href=http://10.0.0.5/help.htm>Help</a>&nbsp;</p>\r\n"));
        const QByteArray files = readFileBytes(share.file(s("files.htm")));
        QVERIFY(files.contains(
            QByteArray("<div class=Section1>\r\n" + entry("10.0.0.5", "SONG.MP3") + "\r\n")));
        QCOMPARE(files.count("<p class=MsoNormal><a href="), 4); // two songs, template, index
        // The link carries the name percent-encoded; the text shows it as written, so a browser
        // must read the page as UTF-8.
        QVERIFY(files.contains("<p class=MsoNormal><a href=http://10.0.0.5/CAF%C3%89.MP3>"
                               "http://10.0.0.5/CAF\xC3\x89.MP3</a></p>"));
        QVERIFY(files.contains("<meta charset=\"utf-8\">"));
        QVERIFY(index.contains("<meta charset=\"utf-8\">")); // the counter label is UTF-8 too
    }

private:
    void writeProgramFile(const char* name, const QByteArray& bytes) {
        QFile file(program_.file(s(name)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void prepareRun() {
        AppSettings& settings = engine_->settings();
        settings.setValue(s("dir"), share_->path());
        settings.setValue(s("Port"), s("0"));
    }

    TempProgramFolder program_;
    ScriptedInteraction ui_;
    std::unique_ptr<TempFolder> share_;
    std::unique_ptr<ServerParts> parts_;
    ServerEngine* engine_ = nullptr;
};

TAVLO_TEST_MAIN_CORE(TestSiteContent)
#include "test_site_content.moc"
