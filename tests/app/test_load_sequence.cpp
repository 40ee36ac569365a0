// The load sequence's content steps on the wired parts: a later run builds the content from the
// settings, and a step that fails stops the load and says where and why.
#include "ContentFixtures.h"
#include "LoadSequence.h"
#include "RecordingActivity.h"
#include "ScriptedInteraction.h"
#include "ServerParts.h"
#include "SiteContent.h"
#include "StartupWindows.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace fixture;

namespace {
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Later runs ask nothing of these windows.
class NoStartupWindows : public StartupWindows {
public:
    // Throwing turns any licence or folder dialog into a test failure, which shows that the run
    // was treated as a later one.
    bool showLicence(const QString&) override { throw std::logic_error("licence shown"); }
    std::optional<QString> chooseShareFolder() override {
        throw std::logic_error("folder dialog shown");
    }
};

} // namespace

using fixture::freshStart;
using fixture::indexWith;
using fixture::kIndex;

class TestLoadSequence : public QObject {
    Q_OBJECT
private slots:
    // The interaction double is cleared before the parts are built on it. The address is set in
    // both the share and the settings, so no prompt comes up unless a test empties it.
    void init() {
        ui_.clear();
        share_ = freshStart(program_);
        parts_ = std::make_unique<ServerParts>(program_.path(), ui_);
        engine_ = &parts_->engine;
        engine_->share().setShareFolder(share_->path());
        engine_->share().setLocalIP(s("10.0.0.5"));
        engine_->settings().setValue(s("ip"), s("10.0.0.5"));
    }
    void cleanup() {
        // The parts go first, while the share folder they were pointed at still exists.
        parts_.reset();
        share_.reset();
    }

    // A later run: files.htm reset and rebuilt with the known types, counter restored.
    void loadSequenceBuildsTheContent() {
        prepareRun();
        writeProgramFile("filetypes.dat", "MP31\r\n");
        AppSettings& settings = engine_->settings();
        settings.setFlag(s("HitCounter"), true);
        settings.setFlag(s("HCAccumulate"), true);
        settings.setValue(s("HCCount"), s("990"));
        // Stale text proves that files.htm is reset and not appended to.
        share_->write(s("files.htm"), "stale");

        NoStartupWindows windows;
        QCOMPARE(parts_->load(windows), LoadResult::Loaded);
        QVERIFY2(ui_.shown().isEmpty(), qPrintable(ui_.messages().join(s("|"))));
        SiteContent& site = parts_->content;
        QVERIFY(site.fileDiskName(s("b.mp3")).isEmpty());
        QVERIFY(!site.fileDiskName(s("FILES.HTM")).isEmpty());
        // Pages are listed first and A.ZIP after them; the expected entries use the address set in
        // init.
        QCOMPARE(readFileBytes(share_->file(s("files.htm"))),
                 filesPage({entry("10.0.0.5", "INDEX.HTM"), entry("10.0.0.5", "FILES_BLANK.HTM"),
                            entry("10.0.0.5", "FILES.HTM"), entry("10.0.0.5", "A.ZIP")}));
        // The count comes back from HCCount because both counter flags were set before the load.
        QCOMPARE(engine_->counters().hitCount(), qint64(990));
        QVERIFY(site.hitCounter().enabled());
        parts_->served.homePageVisit();
        // The flush writes the stored count at once, so 991 can be read back without waiting.
        site.hitCounter().countStore().flush();
        QCOMPARE(settings.value(s("HCCount")), s("991"));
        // With the address already known, the load leaves index.htm as it was.
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), kIndex); // known address: untouched
    }

    void tooManyTypesFailTheLoad() {
        prepareRun();
        QByteArray types;
        // i runs from 0 to 100 inclusive, which gives 101 lines, one more than the 100 types the
        // cause line allows.
        for (int i = 0; i <= 100; ++i)
            types += "T" + QByteArray::number(i) + "0\r\n";
        writeProgramFile("filetypes.dat", types);
        // The log is opened so that serverlog.dat receives the cause line checked below.
        QVERIFY(engine_->logs().open());
        RecordingActivity pane;
        engine_->activity().setSink(&pane);
        NoStartupWindows windows;
        QCOMPARE(parts_->load(windows), LoadResult::Failed);
        QCOMPARE(ui_.messages(), QStringList{s("There was an error loading main form.")});
        // A failed load never starts listening.
        QVERIFY(engine_->listener().state() != EventSocket::State::Listening);
        // The box keeps its text; the pane and the server log say where and why.
        const QString cause =
            s(" Loading stopped at loading filetypes.dat: filetypes.dat holds more than 100 types");
        QVERIFY2(pane.allText().startsWith(s("\r\n")) && pane.allText().endsWith(cause),
                 qPrintable(pane.allText()));
        engine_->logs().close();
        QVERIFY(readFileBytes(program_.file(s("serverlog.dat")))
                    .endsWith(QByteArray(cause.toUtf8() + "\r\n")));
        // The pane is local to this test, so the sink is cleared before it goes out of scope.
        engine_->activity().setSink(nullptr);
    }

    // A share folder without the files template (deleted, or never there) starts: the template
    // is put back from the program's copy, said in one pane line. A file that cannot be written
    // stops the load, and the pane names it with the system's reason.
    void startUpPutsBackAMissingTemplate() {
        prepareRun();
        QVERIFY(QFile::remove(share_->file(s("files_blank.htm"))));
        RecordingActivity pane;
        engine_->activity().setSink(&pane);
        NoStartupWindows windows;
        QCOMPARE(parts_->load(windows), LoadResult::Loaded);
        QVERIFY2(ui_.shown().isEmpty(), qPrintable(ui_.messages().join(s("|"))));
        QCOMPARE(readFileBytes(share_->file(s("files_blank.htm"))),
                 readFileBytes(program_.file(s("files_blank.htm"))));
        // The pane line is expected exactly once.
        QCOMPARE(pane.allText().count(s("files_blank.htm was missing from the share folder and has "
                                        "been put back from the program's copy.")),
                 1);
        QVERIFY(readFileBytes(share_->file(s("files.htm"))).contains(entry("10.0.0.5", "A.ZIP")));
        // Listening shows that the load went on to the end after putting the template back.
        QCOMPARE(engine_->listener().state(), EventSocket::State::Listening);
        engine_->activity().setSink(nullptr);
    }

    void loadErrorNamesTheFileAndReason() {
        prepareRun();
        QFile::remove(share_->file(s("files.htm")));
        // A directory in place of files.htm makes the reset's write fail with a reason from the
        // system.
        QVERIFY(QDir(share_->path()).mkdir(s("files.htm")));
        RecordingActivity pane;
        engine_->activity().setSink(&pane);
        NoStartupWindows windows;
        QCOMPARE(parts_->load(windows), LoadResult::Failed);
        QCOMPARE(ui_.messages(), QStringList{s("There was an error loading main form.")});
        // The step, the file and the system's reason, whatever words the system uses for it.
        const QString cause = s(" Loading stopped at resetting files.htm: cannot write ") +
                              share_->file(s("files.htm")) + s(": ");
        const qsizetype at = pane.allText().lastIndexOf(cause);
        // Some text must follow the cause, but its words depend on the system, so only its
        // presence is checked.
        QVERIFY2(at >= 0 && pane.allText().size() > at + cause.size(), qPrintable(pane.allText()));
        engine_->activity().setSink(nullptr);
    }

    void firstAddressIsWrittenIntoTheIndex() {
        prepareRun();
        // An empty address makes the load ask for one. The empty first answer is rejected with one
        // message, and the second answer is taken as it stands, whatever its text.
        engine_->settings().setValue(s("ip"), QString());
        ui_.queueInput(QString());
        ui_.queueInput(s("any text at all"));
        NoStartupWindows windows;
        QCOMPARE(parts_->load(windows), LoadResult::Loaded);
        QCOMPARE(ui_.messages(), QStringList{s("The IP entered is invalid.  Please try again.")});
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), indexWith("any text at all", 1));
        QVERIFY(readFileBytes(share_->file(s("files.htm")))
                    .contains(entry("any text at all", "A.ZIP")));
    }

private:
    void writeProgramFile(const char* name, const QByteArray& bytes) {
        // The file is opened with Truncate, so a test's bytes replace anything already there.
        QFile file(program_.file(s(name)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void prepareRun() {
        AppSettings& settings = engine_->settings();
        settings.setValue(s("dir"), share_->path());
        // Port 0 lets the system pick a free port, so runs do not clash over one.
        settings.setValue(s("Port"), s("0"));
    }

    TempProgramFolder program_;
    ScriptedInteraction ui_;
    std::unique_ptr<TempFolder> share_;
    std::unique_ptr<ServerParts> parts_;
    // engine_ points into parts_ and is valid only while parts_ lives; init sets it again for each
    // test.
    ServerEngine* engine_ = nullptr;
};

TAVLO_TEST_MAIN_CORE(TestLoadSequence)
#include "test_load_sequence.moc"
