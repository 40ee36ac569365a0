// The share folder's content on the parts it is built on: the reload, and "Set IP Address".
#include "Catalogue.h"
#include "ContentFixtures.h"
#include "ContentParts.h"
#include "PageStore.h"
#include "ScriptedInteraction.h"
#include "SetIPAddress.h"
#include "SiteContent.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace fixture;

namespace {
// Turns a UTF-8 literal into a QString, so that non-ASCII test names such as "café.mp3" keep their
// characters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

using fixture::freshStart;
using fixture::indexWith;
using fixture::kIndex;

// Every test slot gets its own folders and parts: the program folder and the scripted interaction
// live as long as the object, while the share folder and the parts built on it are made anew in
// init and dropped in cleanup.
class TestSiteContent : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each slot. It clears the answers and boxes left by the previous
    // slot, makes a fresh share folder from the program folder, and points the share at it with
    // 10.0.0.5. That address is also stored as setting "ip", so the tests can check whether
    // SetIPAddress changed it.
    void init() {
        ui_.clear();
        share_ = freshStart(program_);
        parts_ = std::make_unique<ContentParts>(program_.path(), ui_);
        parts_->share.setShareFolder(share_->path());
        parts_->share.setLocalIP(s("10.0.0.5"));
        parts_->settings.setValue(s("ip"), s("10.0.0.5"));
    }
    // The parts are released before the share folder, so nothing built on that folder outlives it.
    void cleanup() {
        parts_.reset();
        share_.reset();
    }

    void reloadFillsTheSharedFileList() {
        SiteContent& site = parts_->content;
        // The spy is attached before the reload so that it catches both emissions.
        QSignalSpy changed(&site, &SiteContent::sharedFilesChanged);
        site.reloadShareFolder();
        QCOMPARE(changed.size(), 2); // emptied, then filled
        // The list holds the names in capitals and in name order. files.htm is not among them on
        // this first reload.
        const QStringList expected{s("A.ZIP"), s("B.MP3"), s("FILES_BLANK.HTM"), s("INDEX.HTM")};
        QCOMPARE(changed.last().first().toStringList(), expected);
        QCOMPARE(site.offeredFiles(), expected);
        // The lower-case name finds INDEX.HTM, so the lookup ignores case.
        QVERIFY(site.pageExists(s("index.htm")));
        // The reload has already rewritten files.htm on disk, with B.MP3 linked under the share's
        // address.
        QVERIFY(readFileBytes(share_->file(s("files.htm"))).contains(entry("10.0.0.5", "B.MP3")));
    }

    // Names equal but for case are each offered under their exact name and open their own
    // file; another spelling opens the same one of them in the page store and the catalogue.
    void namesEqualButForCaseOpenTheirOwn() {
        // The two files differ only in case, which assumes a case-sensitive file system.
        share_->write(s("Page.htm"), "mixed");
        share_->write(s("PAGE.HTM"), "upper");
        SiteContent& site = parts_->content;
        site.reloadShareFolder();
        QVERIFY(site.offeredFiles().contains(s("Page.htm")));
        QVERIFY(site.offeredFiles().contains(s("PAGE.HTM")));
        // The page text comes back with "\r\n" after what was written.
        QCOMPARE(site.pageText(s("Page.htm")), QByteArray("mixed\r\n"));
        QCOMPARE(site.pageText(s("PAGE.HTM")), QByteArray("upper\r\n"));
        QCOMPARE(site.fileDiskName(s("Page.htm")), s("Page.htm"));
        QCOMPARE(site.fileDiskName(s("PAGE.HTM")), s("PAGE.HTM"));
        // The third spelling matches neither name exactly, so either file may be opened, but
        // fileDiskName must then pick that same one.
        const QString opened = site.pageDiskName(s("page.htm"));
        QVERIFY(opened == s("Page.htm") || opened == s("PAGE.HTM"));
        QCOMPARE(site.fileDiskName(s("page.htm")), opened);
    }

    void setIPAddressRebuildsThePages() {
        parts_->content.reloadShareFolder();
        QSignalSpy address(&parts_->share, &ShareLocation::localIPChanged);
        // The queued answers are used in order: an empty address, No to keeping the current one,
        // and then an address with a port.
        ui_.queueInput(QString());
        ui_.queueYesNo(false); // no, ask again
        ui_.queueInput(s("192.168.1.9:8080"));
        QVERIFY(
            SetIPAddress(parts_->interaction, parts_->share, parts_->settings, parts_->content));

        // The address box appears twice with the same prompt, once for each queued input.
        QCOMPARE(ui_.texts(s("input")), QStringList(2, s("Enter your IP address")));
        QCOMPARE(ui_.texts(s("question")),
                 QStringList{s(
                     "You did not enter an IP, would you like to continue using the current IP?")});
        QCOMPARE(ui_.messages(), QStringList{s("IP address successfully changed.")});
        QCOMPARE(ui_.shown().last().icon, UserInteraction::Icon::Information);
        QCOMPARE(parts_->share.localIP(), s("192.168.1.9:8080"));
        // localIPChanged fires only once, even though the box was answered twice.
        QCOMPARE(address.size(), 1);
        QCOMPARE(parts_->settings.value(s("ip")), s("192.168.1.9:8080"));
        // After the first rewrite, index.htm carries the new address and one extra empty line.
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), indexWith("192.168.1.9:8080", 1));
        // files.htm was reset before the reload, so it lists itself now, with the new address.
        QCOMPARE(
            readFileBytes(share_->file(s("files.htm"))),
            filesPage({entry("192.168.1.9:8080", "INDEX.HTM"),
                       entry("192.168.1.9:8080", "FILES_BLANK.HTM"),
                       entry("192.168.1.9:8080", "FILES.HTM"), entry("192.168.1.9:8080", "B.MP3"),
                       entry("192.168.1.9:8080", "A.ZIP")}));
        // The catalogue now knows files.htm as well.
        QVERIFY(!parts_->content.fileDiskName(s("files.htm")).isEmpty());

        ui_.queueInput(s("10.1.1.1")); // each rewrite of index.htm leaves one more empty line
        QVERIFY(
            SetIPAddress(parts_->interaction, parts_->share, parts_->settings, parts_->content));
        // After the second rewrite there are two extra empty lines.
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), indexWith("10.1.1.1", 2));
    }

    // An empty address followed by Yes keeps everything. The call returns false and shows no
    // message.
    void setIPAddressKeepingTheCurrentOne() {
        parts_->content.reloadShareFolder();
        // A copy of files.htm taken after the reload, to prove that it is left untouched.
        const QByteArray files = readFileBytes(share_->file(s("files.htm")));
        ui_.queueInput(QString());
        ui_.queueYesNo(true);
        QVERIFY(
            !SetIPAddress(parts_->interaction, parts_->share, parts_->settings, parts_->content));
        QVERIFY(ui_.messages().isEmpty());
        QCOMPARE(parts_->share.localIP(), s("10.0.0.5"));
        QCOMPARE(parts_->settings.value(s("ip")), s("10.0.0.5"));
        // kIndex is the index.htm that freshStart wrote, so no rewrite has happened.
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), kIndex);
        QCOMPARE(readFileBytes(share_->file(s("files.htm"))), files);
    }

    // endDuring says when the program starts ending: before the call, while the address box is
    // open, or while the keep-current question is asked.
    void setIPAddressStopsOnceTheProgramEnds_data() {
        QTest::addColumn<QString>("endDuring");
        QTest::addColumn<int>("boxes");     // address boxes shown
        QTest::addColumn<int>("questions"); // questions asked
        QTest::newRow("already ending") << s("before") << 0 << 0;
        // An address is queued, but the program ends while the box is up, so the address is not
        // used.
        QTest::newRow("address box, answered as it closed") << s("input") << 1 << 0;
        // The empty address leads to the question, and the program ends while it is asked. No must
        // then not bring the box back, so there is only one box.
        QTest::newRow("keep-current question, answered No") << s("question") << 1 << 1;
    }
    // Every box returns at once, unanswered, once the program is ending: asking again would never
    // stop. The address stays as it was and no page is rewritten.
    void setIPAddressStopsOnceTheProgramEnds() {
        QFETCH(QString, endDuring);
        QFETCH(int, boxes);
        QFETCH(int, questions);
        parts_->content.reloadShareFolder();
        const QByteArray files = readFileBytes(share_->file(s("files.htm")));
        QSignalSpy address(&parts_->share, &ShareLocation::localIPChanged);
        // The hook ignores the text it is given and only marks the program as ending.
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

        // In every row the call reports that nothing changed.
        QVERIFY(
            !SetIPAddress(parts_->interaction, parts_->share, parts_->settings, parts_->content));

        QCOMPARE(ui_.texts(s("input")).size(), boxes);
        QCOMPARE(ui_.texts(s("question")).size(), questions);
        QVERIFY(ui_.messages().isEmpty());
        QCOMPARE(parts_->share.localIP(), s("10.0.0.5"));
        QCOMPARE(address.size(), 0);
        QCOMPARE(parts_->settings.value(s("ip")), s("10.0.0.5"));
        QCOMPARE(readFileBytes(share_->file(s("index.htm"))), kIndex);
        QCOMPARE(readFileBytes(share_->file(s("files.htm"))), files);
    }

    // The templates the program installs work with the generator.
    void installedTemplates() {
        // A folder of its own, holding only the installed templates and two songs.
        TempFolder share;
        for (const char* name : {"files_blank.htm", "index.htm"})
            QVERIFY(QFile::copy(program_.file(s(name)), share.file(s(name))));
        share.write(s("song.mp3"), "x");
        share.write(s("café.mp3"), "x");
        parts_->share.setShareFolder(share.path());
        parts_->share.setLocalIP(s("10.0.0.5"));
        SiteContent& site = parts_->content;
        // The address is written into index.htm first, and then the reload builds files.htm from
        // files_blank.htm.
        site.UpdateIndexIP();
        site.reloadShareFolder();
        const QByteArray index = readFileBytes(share.file(s("index.htm")));
        QVERIFY(index.contains("\r\n<p><a href=http://10.0.0.5/files.htm>Files</a></p>\r\n"));
        QVERIFY(index.contains("\r\n<p><a href=http://10.0.0.5/help.htm>Help</a>&nbsp;</p>\r\n"));
        const QByteArray files = readFileBytes(share.file(s("files.htm")));
        // SONG.MP3 is the entry right after the section opens.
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
    // program_ holds the templates that freshStart and installedTemplates copy, and ui_ records
    // every box that is shown.
    TempProgramFolder program_;
    ScriptedInteraction ui_;
    std::unique_ptr<TempFolder> share_;
    std::unique_ptr<ContentParts> parts_;
};

TAVLO_TEST_MAIN_CORE(TestSiteContent)
#include "test_site_content.moc"
