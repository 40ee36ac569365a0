// The page store: which entries are pages, lookups in any case, page text read from disk, and
// the root hit with and without the counter.
#include "ScriptedInteraction.h"
#include "ServerParts.h"
#include "SiteContent.h"
#include "TestEnvironment.h"
#include "clsWebPages.h"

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
        parts_ = std::make_unique<ServerParts>(program_.path(), ui_);
        engine_ = &parts_->engine;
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
        clsWebPages pages(*engine_, engine_->content().hitCounter());
        pages.Load(share.path());
        QCOMPARE(pages.Pages(),
                 (QStringList{QStringLiteral("ABOUT.HTML"), QStringLiteral("INDEX.HTM"),
                              QStringLiteral("ÉTÉ.HTM")}));
        QCOMPARE(pages.PageExists(asked), !diskName.isEmpty());
        QCOMPARE(pages.DiskName(asked), diskName);
        if (!diskName.isEmpty())
            QCOMPARE(pages.text(asked, {}), QByteArray("page\r\n"));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.text(asked, {}));
    }

    // Lines end at CR or CR LF, never at LF alone; every line gets CR LF, the last one too.
    void textIsReadFreshFromDisk() {
        TempFolder share;
        share.write(QStringLiteral("page.htm"), "a\rb\r\nc\nd");
        share.write(QStringLiteral("empty.htm"), "");
        clsWebPages pages(*engine_, engine_->content().hitCounter());
        pages.Load(share.path());
        QCOMPARE(pages.text(QStringLiteral("PAGE.HTM"), {}), QByteArray("a\r\nb\r\nc\nd\r\n"));
        QCOMPARE(pages.text(QStringLiteral("empty.htm"), {}), QByteArray());

        share.write(QStringLiteral("page.htm"), "edited");
        share.write(QStringLiteral("new.htm"), "new");
        QCOMPARE(pages.text(QStringLiteral("page.htm"), {}), QByteArray("edited\r\n"));
        QVERIFY(!pages.PageExists(QStringLiteral("new.htm")));
        QFile::remove(share.file(QStringLiteral("page.htm")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.text(QStringLiteral("page.htm"), {}));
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
        TempFolder share;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
        const auto setTime = [](const QString& path, const QDateTime& when) {
            QFile file(path);
            return file.open(QIODevice::ReadWrite) &&
                   file.setFileTime(when, QFileDevice::FileModificationTime);
        };
        for (const Edit& e : edits)
            QVERIFY(setTime(share.write(QLatin1String(e.name), "before"), before));
        clsWebPages pages(*engine_, engine_->content().hitCounter());
        pages.Load(share.path());
        // Texts of files changed in the last moments are never kept; these are kept from now on.
        QTest::qWait(2100);
        for (const Edit& e : edits)
            for (int i = 0; i < 2; ++i)
                QCOMPARE(pages.text(QLatin1String(e.name), {}), QByteArray("before\r\n"));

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
                QCOMPARE(pages.text(QLatin1String(e.name), {}), e.text + "\r\n");
    }

    void folderNamedLikeAPageFailsCleanly() {
        TempFolder share;
        share.write(QStringLiteral("dir.htm/inner.txt"), "x");
        clsWebPages pages(*engine_, engine_->content().hitCounter());
        pages.Load(share.path());
        QVERIFY(pages.PageExists(QStringLiteral("DIR.HTM")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pages.text(QStringLiteral("dir.htm"), {}));
    }

    void folderWithoutPages() {
        TempFolder share;
        share.write(QStringLiteral("a.zip"), "zip");
        share.write(QStringLiteral(".hidden.htm"), "x");
        clsWebPages pages(*engine_, engine_->content().hitCounter());
        pages.Load(share.path());
        QCOMPARE(
            ui_.texts(QStringLiteral("notice")),
            QStringList{QStringLiteral("There are no web pages in that directory.  Try Again.")});
        QVERIFY(pages.Pages().isEmpty());
        QVERIFY(!pages.PageExists(QStringLiteral("a.zip")));
    }

    void rootHit_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<qint64>("hitsAfter");
        QTest::addColumn<QString>("storedAfter");

        const QByteArray withDiv = "<body>\r\n<div class=Section1>\r\n<p>hi</p></div>\r\n</body>";
        const QByteArray withDivText = "<body>\r\n<div class=Section1>\r\n<p>hi</p>\r\n" +
                                       kSnippet57 + "\r\n</div>\r\n</body>\r\n";
        const QByteArray get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";

        QTest::newRow("counter on: snippet before the first </div>")
            << QStringLiteral("index.htm") << get << true << withDiv << withDivText << qint64(57)
            << QStringLiteral("57");
        QTest::newRow("closing tag in upper case")
            << QStringLiteral("INDEX.HTM") << get << true << QByteArray("a</DIV>b</div>")
            << QByteArray("a\r\n" + kSnippet57 + "\r\n</DIV>b</div>\r\n") << qint64(57)
            << QStringLiteral("57");
        QTest::newRow("no </div>: snippet last")
            << QStringLiteral("index.htm") << get << true << QByteArray("<p>x</p>")
            << QByteArray("<p>x</p>\r\n" + kSnippet57) << qint64(57) << QStringLiteral("57");
        QTest::newRow("request line in lower case is a root hit")
            << QStringLiteral("index.htm") << QByteArray("get / http/1.1\r\n") << true
            << QByteArray("x") << QByteArray("x\r\n" + kSnippet57) << qint64(57)
            << QStringLiteral("57");
        QTest::newRow("counter off: counted, not stored, page unchanged")
            << QStringLiteral("index.htm") << get << false << withDiv
            << QByteArray(withDiv + "\r\n") << qint64(57) << QStringLiteral("0");
        QTest::newRow("path /index.htm is no root hit")
            << QStringLiteral("index.htm") << QByteArray("GET /index.htm HTTP/1.1\r\n") << true
            << withDiv << QByteArray(withDiv + "\r\n") << qint64(56) << QStringLiteral("0");
        QTest::newRow("other pages are never changed")
            << QStringLiteral("page.htm") << get << true << withDiv << QByteArray(withDiv + "\r\n")
            << qint64(56) << QStringLiteral("0");
        QTest::newRow("no request")
            << QStringLiteral("index.htm") << QByteArray() << true << withDiv
            << QByteArray(withDiv + "\r\n") << qint64(56) << QStringLiteral("0");
    }
    void rootHit() {
        QFETCH(QString, page);
        QFETCH(QByteArray, request);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, onDisk);
        QFETCH(QByteArray, expected);
        QFETCH(qint64, hitsAfter);
        QFETCH(QString, storedAfter);
        TempFolder share;
        share.write(QStringLiteral("index.htm"), onDisk);
        share.write(QStringLiteral("page.htm"), onDisk);
        if (enabled)
            engine_->content().hitCounter().toggleEnabled();
        engine_->setHitCount(56);
        clsWebPages pages(*engine_, engine_->content().hitCounter());
        pages.Load(share.path());

        QCOMPARE(pages.text(page, request), expected);
        QCOMPARE(engine_->hitCount(), hitsAfter);
        engine_->content().hitCounter().countStore().flush();
        QCOMPARE(engine_->settings().value(QStringLiteral("HCCount")), storedAfter);
    }

    // The live store is reachable from the engine and replaced by a reload.
    void reloadReplacesTheStore() {
        TempFolder share;
        share.write(QStringLiteral("files_blank.htm"), "<div class=Section1>\r\n");
        share.write(QStringLiteral("index.htm"), "i");
        engine_->setShareFolder(share.path());
        SiteContent& site = engine_->content();
        QVERIFY(!site.mcWebPages()->PageExists(QStringLiteral("index.htm")));
        site.ReloadShareFolder();
        QVERIFY(site.mcWebPages()->PageExists(QStringLiteral("index.htm")));
        share.write(QStringLiteral("more.htm"), "m");
        QVERIFY(!site.mcWebPages()->PageExists(QStringLiteral("more.htm")));
        site.ReloadShareFolder();
        QVERIFY(site.mcWebPages()->PageExists(QStringLiteral("more.htm")));
    }

private:
    TempProgramFolder program_;
    ScriptedInteraction ui_;
    std::unique_ptr<ServerParts> parts_;
    ServerEngine* engine_ = nullptr;
};

TAVLO_TEST_MAIN_CORE(TestPageStore)
#include "test_page_store.moc"
