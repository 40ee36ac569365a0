// The page store: which entries are pages, lookups in any case, page text read from disk, and
// the root hit with and without the counter.
#include "ContentParts.h"
#include "PageStore.h"
#include "ScriptedInteraction.h"
#include "ServedContent.h"
#include "SiteContent.h"
#include "TestClock.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <stdexcept>

#include <cstdio>

namespace {
const QByteArray kSnippet57 = "<p  class=Section1 align=left><![if !supportEmptyParas]><![endif]>"
                              "&nbsp;Tavlo HitCounter  57</p>";
}

class TestPageStore : public QObject {
    Q_OBJECT
private slots:
    void init() {
        clearSettings();
        ui_.clear();
        parts_ = std::make_unique<ContentParts>(program_.path(), ui_);
    }
    void cleanup() { parts_.reset(); }

    void lookups_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("diskName");
        QTest::newRow("lower") << QStringLiteral("index.htm") << QStringLiteral("Index.htm");
        QTest::newRow("mixed") << QStringLiteral("iNdEx.HtM") << QStringLiteral("Index.htm");
        QTest::newRow(".html page") << QStringLiteral("about.html") << QStringLiteral("About.HTML");
        QTest::newRow("multi-byte") << QStringLiteral("ÉTÉ.HTM") << QStringLiteral("été.htm");
        QTest::newRow("folder part") << QStringLiteral("sub/index.htm") << QString();
        QTest::newRow("dot name") << QStringLiteral(".secret.htm") << QString();
        QTest::newRow("not a page type") << QStringLiteral("notes.txt") << QString();
        QTest::newRow(".htmx") << QStringLiteral("odd.htmx") << QString();
        QTest::newRow("format character") << QStringLiteral("mirror\u202Emth.htm") << QString();
    }
    void lookups() {
        QFETCH(QString, asked);
        QFETCH(QString, diskName);
        TempFolder share;
        for (const char* name : {"Index.htm", "About.HTML", "été.htm", ".secret.htm", "notes.txt",
                                 "odd.htmx", "mirror\u202Emth.htm"})
            share.write(QString::fromUtf8(name), "page");
        PageStore pages;
        pages.Load(share.path());
        QCOMPARE(pages.Pages(),
                 (QStringList{QStringLiteral("ABOUT.HTML"), QStringLiteral("INDEX.HTM"),
                              QStringLiteral("ÉTÉ.HTM")}));
        QCOMPARE(pages.PageExists(asked), !diskName.isEmpty());
        QCOMPARE(pages.DiskName(asked), diskName);
        if (!diskName.isEmpty())
            QCOMPARE(pages.text(asked), QByteArray("page\r\n"));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.text(asked));
    }

    // Lines end at CR or CR LF, never at LF alone; every line gets CR LF, the last one too.
    void textIsReadFreshFromDisk() {
        TempFolder share;
        share.write(QStringLiteral("page.htm"), "a\rb\r\nc\nd");
        share.write(QStringLiteral("empty.htm"), "");
        PageStore pages;
        pages.Load(share.path());
        QCOMPARE(pages.text(QStringLiteral("PAGE.HTM")), QByteArray("a\r\nb\r\nc\nd\r\n"));
        QCOMPARE(pages.text(QStringLiteral("empty.htm")), QByteArray());

        share.write(QStringLiteral("page.htm"), "edited");
        share.write(QStringLiteral("new.htm"), "new");
        QCOMPARE(pages.text(QStringLiteral("page.htm")), QByteArray("edited\r\n"));
        QVERIFY(!pages.PageExists(QStringLiteral("new.htm")));
        QFile::remove(share.file(QStringLiteral("page.htm")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.text(QStringLiteral("page.htm")));
    }

    // A page served once is served again from memory only while its file is unchanged: any
    // edit is served at once, even one that keeps the size and the modification time.
    void editedPageIsServedAnew() {
        struct Edit {
            const char* name;
            QByteArray text;
            int secondsLater; // the edited file's modification time
            bool renamedOver;
        };
        const QList<Edit> edits = {{"sametime.htm", "after!", 0, false},
                                   {"newtime.htm", "after!", 1, false},
                                   {"othersize.htm", "afterwards", 0, false},
                                   {"replaced.htm", "after!", 0, true}};
        TestClock clock;
        TempFolder share;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
        const auto setTime = [](const QString& path, const QDateTime& when) {
            QFile file(path);
            return file.open(QIODevice::ReadWrite) &&
                   file.setFileTime(when, QFileDevice::FileModificationTime);
        };
        for (const Edit& e : edits)
            QVERIFY(setTime(share.write(QLatin1String(e.name), "before"), before));
        PageStore pages;
        pages.Load(share.path());
        // Texts of files changed in the last moments are never kept; these are kept from now on.
        const auto settled = [&] {
            return IsSettledPage(*PageFileStampOf(share.file(QStringLiteral("sametime.htm"))));
        };
        QVERIFY(!settled());
        clock.advance(10000);
        QVERIFY(settled());
        for (const Edit& e : edits)
            for (int i = 0; i < 2; ++i)
                QCOMPARE(pages.text(QLatin1String(e.name)), QByteArray("before\r\n"));
        // The edits fall on a later tick of the file system's clock than the first writes.
        qint64 written = 0;
        for (const Edit& e : edits)
            written =
                std::max(written, PageFileStampOf(share.file(QLatin1String(e.name)))->changedNs);
        QTRY_VERIFY(PageFileStampOf(share.write(QStringLiteral("tick"), "t"))->changedNs > written);

        for (const Edit& e : edits) {
            const QString target = share.file(QLatin1String(e.name));
            const QDateTime time = before.addSecs(e.secondsLater);
            if (e.renamedOver) {
                QVERIFY(setTime(share.write(QStringLiteral("next.tmp"), e.text), time));
                QVERIFY(
                    ::rename(QFile::encodeName(share.file(QStringLiteral("next.tmp"))).constData(),
                             QFile::encodeName(target).constData()) == 0);
            } else {
                QVERIFY(setTime(share.write(QLatin1String(e.name), e.text), time));
            }
        }
        for (const Edit& e : edits)
            for (int i = 0; i < 2; ++i)
                QCOMPARE(pages.text(QLatin1String(e.name)), e.text + "\r\n");
    }

    void folderNamedLikeAPageFailsCleanly() {
        TempFolder share;
        share.write(QStringLiteral("dir.htm/inner.txt"), "x");
        PageStore pages;
        pages.Load(share.path());
        QVERIFY(pages.PageExists(QStringLiteral("DIR.HTM")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.text(QStringLiteral("dir.htm")));
    }

    // The store says it found no pages; the reload tells the user.
    void folderWithoutPages() {
        TempFolder share;
        share.write(QStringLiteral("a.zip"), "zip");
        share.write(QStringLiteral(".hidden.htm"), "x");
        PageStore pages;
        QVERIFY(!pages.Load(share.path()));
        QVERIFY(ui_.shown().isEmpty());
        QVERIFY(pages.Pages().isEmpty());
        QVERIFY(!pages.PageExists(QStringLiteral("a.zip")));

        parts_->share.setShareFolder(share.path());
        // Without pages there is no files_blank.htm either: the reload puts it back from the
        // program's copy, which makes it a page; without that copy, files.htm cannot be made.
        QVERIFY(QFile::rename(program_.file(QStringLiteral("files_blank.htm")),
                              program_.file(QStringLiteral("files_blank.away"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parts_->content.reloadShareFolder());
        QVERIFY(QFile::rename(program_.file(QStringLiteral("files_blank.away")),
                              program_.file(QStringLiteral("files_blank.htm"))));
        parts_->content.reloadShareFolder();
        QVERIFY(parts_->content.pageExists(QStringLiteral("files_blank.htm")));
        QVERIFY(ui_.shown().isEmpty());
    }

    // A visit to the home page as serving makes it: the page as the store reads it, counted.
    void homePageVisit_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("storedAfter");

        const QByteArray withDiv = "<body>\r\n<div class=Section1>\r\n<p>hi</p></div>\r\n</body>";
        const QByteArray withDivText = "<body>\r\n<div class=Section1>\r\n<p>hi</p>\r\n" +
                                       kSnippet57 + "\r\n</div>\r\n</body>\r\n";

        QTest::newRow("counter on: snippet before the first </div>")
            << true << withDiv << withDivText << QStringLiteral("57");
        QTest::newRow("closing tag in upper case")
            << true << QByteArray("a</DIV>b</div>")
            << QByteArray("a\r\n" + kSnippet57 + "\r\n</DIV>b</div>\r\n") << QStringLiteral("57");
        QTest::newRow("no </div>: snippet last")
            << true << QByteArray("<p>x</p>") << QByteArray("<p>x</p>\r\n" + kSnippet57)
            << QStringLiteral("57");
        QTest::newRow("counter off: counted, not stored, page unchanged")
            << false << withDiv << QByteArray(withDiv + "\r\n") << QStringLiteral("0");
    }
    void homePageVisit() {
        QFETCH(bool, enabled);
        QFETCH(QByteArray, onDisk);
        QFETCH(QByteArray, expected);
        QFETCH(QString, storedAfter);
        TempFolder share;
        share.write(QStringLiteral("index.htm"), onDisk);
        HitCounter& counter = parts_->content.hitCounter();
        if (enabled)
            counter.toggleEnabled();
        parts_->counters.setHitCount(56);
        PageStore pages;
        pages.Load(share.path());

        QCOMPARE(pages.text(QStringLiteral("index.htm")), onDisk + "\r\n");
        QCOMPARE(parts_->counters.hitCount(), qint64(56)); // reading a page counts nothing
        QCOMPARE(counter.countVisit(pages.text(QStringLiteral("index.htm"))), expected);
        QCOMPARE(parts_->counters.hitCount(), qint64(57));
        counter.countStore().flush();
        QCOMPARE(parts_->settings.value(QStringLiteral("HCCount")), storedAfter);
    }

    // The live store is replaced by every reload, and what serves from it (serving's view
    // and the content's queries) answers from the new one: nothing keeps the old store, which
    // AddressSanitizer would report once it is gone.
    void reloadReplacesTheStore() {
        TempFolder share;
        share.write(QStringLiteral("files_blank.htm"), "<div class=Section1>\r\n");
        share.write(QStringLiteral("index.htm"), "i");
        share.write(QStringLiteral("old.zip"), "z");
        parts_->share.setShareFolder(share.path());
        SiteContent& site = parts_->content;
        ServedContent& served = parts_->served;
        QVERIFY(!served.pageExists(QStringLiteral("index.htm")));
        site.reloadShareFolder();
        QCOMPARE(served.pageText(QStringLiteral("index.htm")), QByteArray("i\r\n"));
        QCOMPARE(served.offeredFilePath(QStringLiteral("old.zip")),
                 share.file(QStringLiteral("old.zip")));

        share.write(QStringLiteral("more.htm"), "m");
        QVERIFY(QFile::remove(share.file(QStringLiteral("old.zip"))));
        QVERIFY(!served.pageExists(QStringLiteral("more.htm")));
        site.reloadShareFolder();
        site.reloadShareFolder();
        QCOMPARE(served.pageText(QStringLiteral("more.htm")), QByteArray("m\r\n"));
        QCOMPARE(served.offeredFilePath(QStringLiteral("old.zip")), QString());
        QVERIFY(!site.offeredFiles().contains(QStringLiteral("OLD.ZIP")));
        QCOMPARE(site.pageDiskName(QStringLiteral("MORE.HTM")), QStringLiteral("more.htm"));
    }

private:
    TempProgramFolder program_;
    ScriptedInteraction ui_;
    std::unique_ptr<ContentParts> parts_;
};

TAVLO_TEST_MAIN_CORE(TestPageStore)
#include "test_page_store.moc"
