// The one name rule of the share folder, and the stricter one for uploads.
#include "ShareNames.h"
#include "TestEnvironment.h"

#include <QTest>

class TestShareNames : public QObject {
    Q_OBJECT

    static QString withCode(const char* before, char32_t code, const char* after) {
        // Not QString::fromUcs4: it would drop U+FEFF as a byte order mark.
        return QString::fromUtf8(before) + QStringView(QChar::fromUcs4(code)).toString() +
               QString::fromUtf8(after);
    }

private slots:
    void rule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shareName");
        QTest::addColumn<bool>("uploadable");
        const auto row = [](const char* tag, const QString& name, bool share, bool upload) {
            QTest::newRow(tag) << name << share << upload;
        };
        row("plain", QStringLiteral("song.mp3"), true, true);
        row("blanks, letters, signs", QStringLiteral("my sóng #2 & 100% 'x'.zip"), true, true);
        row("outside the basic plane", withCode("smile ", U'\U0001F600', ".zip"), true, true);
        row("no dot", QStringLiteral("README"), true, true);
        row("colon", QStringLiteral("a:b.zip"), true, false);
        row("question mark", QStringLiteral("what?.zip"), true, false);
        row("star", QStringLiteral("star*.zip"), true, false);
        row("two dots", QStringLiteral("a..zip"), true, false);
        row("empty", QString(), false, false);
        row("leading dot", QStringLiteral(".profile"), false, false);
        row("dot dot", QStringLiteral(".."), false, false);
        row("folder part", QStringLiteral("sub/a.zip"), false, false);
        row("backslash", QStringLiteral("sub\\a.zip"), false, false);
        for (const char* c : {"<", ">", "\"", "|"})
            row(qPrintable(QStringLiteral("markup %1").arg(QLatin1String(c))),
                QStringLiteral("a") + QLatin1String(c) + QStringLiteral("b.zip"), false, false);
        // Cc: controls of both ranges; Cf: invisible and reordering characters, in and beyond
        // the basic plane.
        for (const char32_t c :
             {U'\u0000', U'\u0009', U'\u001F', U'\u007F', U'\u0085', U'\u009F', U'\u00AD',
              U'\u200B', U'\u200E', U'\u202A', U'\u202E', U'\u2066', U'\uFEFF', U'\U000E0041'})
            row(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))),
                withCode("evil", c, "piz.exe"), false, false);
        row("replacement character", withCode("a", U'\uFFFD', ".zip"), false, false);
        // Look-alikes of other names, and names some systems cannot open: share names (a file
        // the owner put there is offered), never uploaded.
        row("trailing dot", QStringLiteral("index.htm."), true, false);
        row("trailing blank", QStringLiteral("song.mp3 "), true, false);
        row("trailing no-break space", QStringLiteral("song.mp3\u00A0"), true, false);
        row("leading blank", QStringLiteral(" lead.txt"), true, false);
        row("leading ideographic space", QStringLiteral("\u3000lead.txt"), true, false);
        row("blank inside", QStringLiteral("a b.txt"), true, true);
        row("unpaired surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral(".zip"),
            false, false);
    }
    void rule() {
        QFETCH(QString, name);
        QFETCH(bool, shareName);
        QFETCH(bool, uploadable);
        QCOMPARE(IsShareName(name), shareName);
        QCOMPARE(IsUploadableName(name), uploadable);
    }

    // What a received name's bytes become: one form (NFC) however the sender composed it, and
    // a byte-order mark kept, so the rule refuses the name instead of storing another.
    void receivedNames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("uploadable");
        const QString cafe = QStringLiteral("caf\u00E9.txt");
        QTest::newRow("composed") << QByteArray("caf\xC3\xA9.txt") << true << cafe << true;
        QTest::newRow("decomposed") << QByteArray("cafe\xCC\x81.txt") << true << cafe << true;
        QTest::newRow("Hangul jamo") << QByteArray("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.txt")
                                     << true << QStringLiteral("\uD55C.txt") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "bom.txt")
                                         << true << withCode("", U'\uFEFF', "bom.txt") << false;
        QTest::newRow("not UTF-8") << QByteArray("caf\xE9.txt") << false << QString() << false;
    }
    void receivedNames() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QFETCH(QString, name);
        QFETCH(bool, uploadable);
        const std::optional<QString> received = ReceivedNameFromUtf8(bytes);
        QCOMPARE(received.has_value(), utf8);
        if (!received)
            return;
        QCOMPARE(*received, name);
        QCOMPARE(IsUploadableName(*received), uploadable);
    }
};

TAVLO_TEST_MAIN_CORE(TestShareNames)
#include "test_share_names.moc"
