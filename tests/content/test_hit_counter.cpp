// The hit counter: the snippet, the choice groups, the mode items, String and Enter Value, and
// the start-up restore.
#include "ContentParts.h"
#include "HitCounter.h"
#include "ScriptedInteraction.h"
#include "SiteContent.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using Group = HitCounter::Group;

namespace {
// Text that follows the paragraph's attributes in every expected snippet: it closes the opening
// tag and adds the fixed filler before the label, so a snippet reads "<p" + optional style +
// position fragment + kTail + label, space, count.
const QByteArray kTail = "><![if !supportEmptyParas]><![endif]>&nbsp;";
// Reads literals as UTF-8, so rows such as the en dash label keep their multi-byte characters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// Tests the HitCounter reached through a fresh ContentParts, with ScriptedInteraction standing in
// for the input boxes and messages that the counter shows.
class TestHitCounter : public QObject {
    Q_OBJECT
private slots:
    // Settings and the scripted answers are cleared before ContentParts is built, so it starts
    // from empty settings and nothing written by one test reaches the next.
    void init() {
        clearSettings();
        ui_.clear();
        parts_ = std::make_unique<ContentParts>(program_.path(), ui_);
    }
    // Destroys the parts before the next init clears the settings they may still write to.
    void cleanup() { parts_.reset(); }

    // Each row stores the three choice settings as strings; the label is stored only when it is
    // not null. The count follows the label after one space, so a label ending in a space gives
    // two, as in "Visitors -  57", and the default label gives "Tavlo HitCounter  57".
    void snippet_data() {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("defaults") << s("0") << s("0") << s("0") << QString()
                                  << QByteArray("<p  class=Section1 align=left" + kTail +
                                                "Tavlo HitCounter  57</p>");
        // Colour 4 and font 2 join into one style attribute separated by ";" with no trailing
        // semicolon; position 1 gives align=center.
        QTest::newRow("colour and font: one style attribute")
            << s("4") << s("2") << s("1") << s("Visitors - ")
            << QByteArray("<p style=\"COLOR: blue;FONT-FAMILY: cursive\" class=Section1 "
                          "align=center" +
                          kTail + "Visitors -  57</p>");
        // With colour 0 the attribute holds only the font part, with no leading semicolon.
        QTest::newRow("font only") << s("0") << s("4") << s("2") << s("Hits")
                                   << QByteArray("<p style=\"FONT-FAMILY: monospace\" "
                                                 "class=Section1 align=right" +
                                                 kTail + "Hits 57</p>");
        QTest::newRow("colour only") << s("8") << s("0") << s("0") << s("Hits")
                                     << QByteArray("<p style=\"COLOR: red\" class=Section1 "
                                                   "align=left" +
                                                   kTail + "Hits 57</p>");
        // Colour 10, font -1 and position 3 all fall outside their items and add nothing, not even
        // the class fragment, leaving "<p " right before kTail.
        QTest::newRow("values out of range give no fragment")
            << s("10") << s("-1") << s("3") << s("Hits")
            << QByteArray("<p " + kTail + "Hits 57</p>");
        // Colour 9 and font 1 give silver and sans-serif; the en dash reaches the snippet as its
        // three UTF-8 bytes.
        QTest::newRow("label is written as UTF-8")
            << s("9") << s("1") << s("0") << s("Besuche – ")
            << QByteArray("<p style=\"COLOR: silver;"
                          "FONT-FAMILY: sans-serif\" "
                          "class=Section1 align=left" +
                          kTail + "Besuche \xE2\x80\x93  57</p>");
    }
    // The count is set to 57 right before building, so the snippet reads the current count rather
    // than a stored one.
    void snippet() {
        QFETCH(QString, colour);
        QFETCH(QString, font);
        QFETCH(QString, position);
        QFETCH(QString, label);
        QFETCH(QByteArray, expected);
        AppSettings& settings = parts_->settings;
        settings.setValue(s("HCColor"), colour);
        settings.setValue(s("HCFont"), font);
        settings.setValue(s("HCPosition"), position);
        if (!label.isEmpty())
            settings.setValue(s("HCText"), label);
        parts_->counters.setHitCount(57);
        QCOMPARE(counter().BuildHitCounterHtml(), expected);
    }

    // A stored choice that is not a number makes building throw instead of dropping the fragment.
    void snippetFailsOnANonNumber() {
        parts_->settings.setValue(s("HCFont"), s("wide"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, counter().BuildHitCounterHtml());
    }

    // Groups are passed as int, since the column type must be registered with QTest; key is the
    // setting each group writes.
    void choiceGroups_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("key");
        QTest::newRow("colour: Blue then Red") << int(Group::Color) << 4 << 8 << s("HCColor");
        QTest::newRow("font: Cursive then Monospace") << int(Group::Font) << 2 << 4 << s("HCFont");
        QTest::newRow("position: Right then Left")
            << int(Group::Position) << 2 << 0 << s("HCPosition");
    }
    // choose works as a toggle within one group: a new item moves the mark, the checked item again
    // clears it. The setting always keeps the last chosen value, even when the mark is cleared.
    void choiceGroups() {
        QFETCH(int, group);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, key);
        const Group g = Group(group);
        HitCounter& hc = counter();
        hc.choose(g, first);
        QCOMPARE(hc.checked(g), first);
        QCOMPARE(parts_->settings.value(key), QString::number(first));
        hc.choose(g, second); // the other item of the group loses its mark
        QCOMPARE(hc.checked(g), second);
        QCOMPARE(parts_->settings.value(key), QString::number(second));
        hc.choose(g, second); // choosing the checked item again only removes its mark
        QCOMPARE(hc.checked(g), std::nullopt);
        QCOMPARE(parts_->settings.value(key), QString::number(second));
        // Groups are independent.
        for (const Group other : {Group::Color, Group::Font, Group::Position})
            if (other != g)
                QCOMPARE(hc.checked(other), std::nullopt);
    }

    // For each item, settings are cleared first, so the snippet holds only that item's fragment.
    // Colour and font items of value 0 are checked for the absence of a style attribute rather
    // than through the table; position 0 is left and has its own fragment.
    void choiceTableCoversEveryItem() {
        // Every item's value has its fragment: choosing it puts the fragment in the snippet.
        const QHash<QString, QByteArray> fragments{{s("mHCBlack"), "COLOR: black"},
                                                   {s("mHCWhite"), "COLOR: white"},
                                                   {s("mHCYellow"), "COLOR: yellow"},
                                                   {s("mHCBlue"), "COLOR: blue"},
                                                   {s("mHCGreen"), "COLOR: green"},
                                                   {s("mHCOrange"), "COLOR: orange"},
                                                   {s("mHCPurple"), "COLOR: purple"},
                                                   {s("mHCRed"), "COLOR: red"},
                                                   {s("mHCSilver"), "COLOR: silver"},
                                                   {s("mFSansSerif"), "FONT-FAMILY: sans-serif"},
                                                   {s("mFCursive"), "FONT-FAMILY: cursive"},
                                                   {s("mFFantasy"), "FONT-FAMILY: fantasy"},
                                                   {s("mFMonospace"), "FONT-FAMILY: monospace"},
                                                   {s("mHCLeft"), " class=Section1 align=left"},
                                                   {s("mHCCenter"), " class=Section1 align=center"},
                                                   {s("mHCRight"), " class=Section1 align=right"}};
        QCOMPARE(HitCounter::choices().size(), size_t(18));
        for (const HitCounter::Choice& c : HitCounter::choices()) {
            clearSettings();
            counter().choose(c.group, c.value);
            const QByteArray snippet = counter().BuildHitCounterHtml();
            if (c.value == 0 && c.group != Group::Position)
                QVERIFY2(!snippet.contains("style="), c.objectName);
            else
                QVERIFY2(snippet.contains(fragments.value(s(c.objectName))), c.objectName);
        }
    }

    // Enabling with Accumulate adds the stored HCCount to the live count: 3 + 120 = 123. Both mode
    // flags read as set here, and enabling writes "True" to HitCounter.
    void enablingWithAccumulateAddsTheStoredCount() {
        AppSettings& settings = parts_->settings;
        settings.setFlag(s("HCAccumulate"), true);
        settings.setFlag(s("HCResetOnStartup"), true);
        settings.setValue(s("HCCount"), s("120"));
        parts_->counters.setHitCount(3);
        HitCounter& hc = counter();
        hc.toggleEnabled();
        QVERIFY(hc.enabled());
        QCOMPARE(parts_->counters.hitCount(), qint64(123));
        QVERIFY(hc.accumulate());
        QVERIFY(hc.resetOnStartup());
        QCOMPARE(settings.value(s("HitCounter")), s("True"));

        // Disabling writes "False" and leaves the live count at 123.
        hc.toggleEnabled();
        QVERIFY(!hc.enabled());
        QCOMPARE(settings.value(s("HitCounter")), s("False"));
        QCOMPARE(parts_->counters.hitCount(), qint64(123));
    }

    // Reset On Startup and Accumulate act as a pair. Turning Reset on clears Accumulate, turning
    // it off sets Accumulate, turning Accumulate off touches only its own setting, and turning it
    // on removes Reset's mark but leaves HCResetOnStartup at "True".
    void modeItems() {
        AppSettings& settings = parts_->settings;
        HitCounter& hc = counter();
        hc.toggleResetOnStartup(); // on
        QVERIFY(hc.resetOnStartup() && !hc.accumulate());
        QCOMPARE(settings.value(s("HCResetOnStartup")), s("True"));
        QCOMPARE(settings.value(s("HCAccumulate")), s("False"));
        hc.toggleResetOnStartup(); // off: Accumulate takes over
        QVERIFY(!hc.resetOnStartup() && hc.accumulate());
        QCOMPARE(settings.value(s("HCResetOnStartup")), s("False"));
        QCOMPARE(settings.value(s("HCAccumulate")), s("True"));
        hc.toggleAccumulate(); // off: only its own setting
        QVERIFY(!hc.accumulate() && !hc.resetOnStartup());
        QCOMPARE(settings.value(s("HCAccumulate")), s("False"));
        hc.toggleResetOnStartup();
        hc.toggleAccumulate(); // on: Reset On Startup loses its mark, its setting stays
        QVERIFY(hc.accumulate() && !hc.resetOnStartup());
        QCOMPARE(settings.value(s("HCAccumulate")), s("True"));
        QCOMPARE(settings.value(s("HCResetOnStartup")), s("True"));
    }

    // With the counter disabled, both items only show the same message: no input box opens and
    // HCText stays unwritten.
    void stringAndValueNeedTheCounter() {
        counter().enterString();
        counter().enterValue();
        QCOMPARE(ui_.messages(), (QStringList{s("Please enable the hit counter first."),
                                              s("Please enable the hit counter first.")}));
        QVERIFY(ui_.texts(s("input")).isEmpty());
        QCOMPARE(parts_->settings.value(s("HCText")), QString());
    }

    // The answer is stored as HCText; an empty answer from a box that was not closed by the
    // program ending brings back the default label. The count is 0 because nothing set it in this
    // test.
    void stringSetsTheLabel() {
        counter().toggleEnabled();
        ui_.queueInput(s("Visitors - "));
        counter().enterString();
        QCOMPARE(ui_.texts(s("input")),
                 QStringList{s("Enter the hit counter display text. (Ex. Visitors - )")});
        QCOMPARE(parts_->settings.value(s("HCText")), s("Visitors - "));
        ui_.queueInput(QString()); // cancelled: back to the default label
        counter().enterString();
        QVERIFY(counter().BuildHitCounterHtml().contains("Tavlo HitCounter  0</p>"));
    }

    // An answer is taken only as a whole number from 0 to 32767: text, empty, fractions, negatives
    // and 32768 or more are asked again.
    void enterValueAsksUntilValid_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<qint64>("value");
        QTest::newRow("text, too large, negative, then valid")
            << QStringList{s("abc"), s("40000"), s("-5"), s("42")} << qint64(42);
        QTest::newRow("empty, fraction, then the limits")
            << QStringList{QString(), s("1.5"), s("32768"), s("32767")} << qint64(32767);
        QTest::newRow("zero at once") << QStringList{s("0")} << qint64(0);
    }
    // One box opens per answer, and a message follows each rejected one, so messages number
    // answers - 1. The value goes to the live count but not to HCCount; the next visit adds 1 and
    // flushing stores it, so 42 is stored as "43".
    void enterValueAsksUntilValid() {
        QFETCH(QStringList, answers);
        QFETCH(qint64, value);
        counter().toggleEnabled();
        parts_->counters.setHitCount(7);
        for (const QString& a : answers)
            ui_.queueInput(a);
        counter().enterValue();

        QCOMPARE(ui_.texts(s("input")).size(), answers.size());
        QCOMPARE(ui_.texts(s("input")).first(), s("Enter the hit counter value.  (Ex. 500)"));
        QCOMPARE(ui_.messages(),
                 QStringList(answers.size() - 1, s("Please enter a valid number.")));
        QCOMPARE(parts_->counters.hitCount(), value);
        QCOMPARE(parts_->settings.value(s("HCCount")), s("0")); // not stored here
        counter().countVisit("<div>x</div>");
        counter().countStore().flush();
        QCOMPARE(parts_->settings.value(s("HCCount")), QString::number(value + 1));
    }

    // endDuring picks the moment the program starts ending: before enterValue, while the first
    // value box is shown, or while the invalid-number message is shown.
    void enterValueStopsOnceTheProgramEnds_data() {
        QTest::addColumn<QString>("endDuring");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("boxes");    // value boxes shown
        QTest::addColumn<int>("messages"); // messages shown
        QTest::newRow("already ending") << s("before") << QStringList{} << 0 << 0;
        QTest::newRow("value box, answered as it closed")
            << s("input") << QStringList{s("42")} << 1 << 0;
        QTest::newRow("invalid-number message")
            << s("message") << QStringList{s("abc"), s("42")} << 1 << 1;
    }
    // Every box returns at once, unanswered, once the program is ending: asking again would never
    // stop. The count stays as it was.
    void enterValueStopsOnceTheProgramEnds() {
        // HCCount is read before the box, so the check compares against whatever enabling left
        // there.
        QFETCH(QString, endDuring);
        QFETCH(QStringList, answers);
        QFETCH(int, boxes);
        QFETCH(int, messages);
        counter().toggleEnabled();
        parts_->counters.setHitCount(7);
        const QString stored = parts_->settings.value(s("HCCount"));
        // Called by the scripted interaction as the next box or message is shown, so that box
        // already sees the program ending.
        const auto endNow = [this](const QString&) { ui_.setEnding(); };
        if (endDuring == s("before"))
            ui_.setEnding();
        else if (endDuring == s("input"))
            ui_.onNextInput(endNow);
        else
            ui_.onNextMessage(endNow);
        for (const QString& a : answers)
            ui_.queueInput(a);

        counter().enterValue();

        // No box follows the one that was showing when the program started ending, and the live
        // count stays at 7.
        QCOMPARE(ui_.texts(s("input")).size(), boxes);
        QCOMPARE(ui_.messages().size(), messages);
        QCOMPARE(parts_->counters.hitCount(), qint64(7));
        counter().countStore().flush();
        QCOMPARE(parts_->settings.value(s("HCCount")), stored);
    }

    // The String box closed by the end of the program is no answer: the label stays.
    void stringKeptWhenTheProgramEndsDuringItsBox() {
        // An empty answer would bring back the default label, as stringSetsTheLabel shows; here
        // the box closes because the program is ending, so "Visitors - " must stay.
        counter().toggleEnabled();
        parts_->settings.setValue(s("HCText"), s("Visitors - "));
        ui_.onNextInput([this](const QString&) { ui_.setEnding(); });
        ui_.queueInput(QString());
        counter().enterString();
        QCOMPARE(parts_->settings.value(s("HCText")), s("Visitors - "));
    }

    // Counted hits reach the settings file once per burst, within a second, and at shutdown:
    // the hits below run without the event loop in between, as a burst of requests does.
    void storedCountCatchesUpOncePerBurst() {
        // The spy counts each time the count store writes HCCount.
        counter().toggleEnabled();
        QSignalSpy writes(&counter().countStore(), &HitCountStore::written);
        const auto burst = [&](int hits) {
            for (int i = 0; i < hits; ++i)
                counter().countVisit("<div>x</div>");
        };

        // Twenty-five hits write nothing at once; QTRY_COMPARE runs the event loop until the
        // delayed write stores "25", and that write comes only once.
        burst(25);
        QCOMPARE(writes.size(), 0);
        QTRY_COMPARE(parts_->settings.value(s("HCCount")), s("25"));
        QCOMPARE(writes.size(), 1);

        // Releasing the content stores the 3 waiting hits at once, 25 + 3 = 28, as a second write,
        // and nothing is left waiting.
        burst(3);
        parts_->content.release();
        QCOMPARE(parts_->settings.value(s("HCCount")), s("28"));
        QCOMPARE(writes.size(), 2);
        QVERIFY(!counter().countStore().waiting());
    }

    // A count still waiting is stored before enabling the counter adds the stored count.
    void enablingAddsTheLatestStoredCount() {
        // The counter is enabled with a live count of 0, then 4 hits wait to be stored when the
        // counter is turned off. After the count is set to 10, enabling with Accumulate must add
        // the stored 4, giving 14, so the waiting count is stored before the addition.
        parts_->settings.setFlag(s("HCAccumulate"), true);
        counter().toggleEnabled();
        for (int i = 0; i < 4; ++i)
            counter().countVisit("<div>x</div>");
        counter().toggleEnabled(); // off: hits are no longer stored
        parts_->counters.setHitCount(10);
        counter().toggleEnabled(); // on again, Accumulate: 10 + the stored 4
        QCOMPARE(parts_->counters.hitCount(), qint64(14));
    }

    // A null value, "none", leaves its key unset. Only the exact text "True" counts as set. When
    // the counter is on, Accumulate decides the mode, and 990 is restored only in Accumulate mode.
    // Otherwise, and whenever the counter is off, the count is 0.
    void restore_data() {
        QTest::addColumn<QString>("hitCounter");
        QTest::addColumn<QString>("accumulate");
        QTest::addColumn<QString>("reset");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("accumulateMode");
        QTest::addColumn<qint64>("count");
        const QString t = s("True"), f = s("False"), none;
        QTest::newRow("on, accumulate: count restored")
            << t << t << f << true << true << qint64(990);
        QTest::newRow("on, accumulate and reset") << t << t << t << true << true << qint64(990);
        QTest::newRow("on, no accumulate: reset") << t << f << none << true << false << qint64(0);
        QTest::newRow("on, nothing stored: reset")
            << t << none << none << true << false << qint64(0);
        QTest::newRow("off, accumulate") << f << t << t << false << true << qint64(0);
        QTest::newRow("off, reset only") << none << f << t << false << false << qint64(0);
        QTest::newRow("off, neither") << none << none << none << false << true << qint64(0);
        QTest::newRow("not exactly True")
            << s("true") << s("TRUE") << s("yes") << false << true << qint64(0);
    }
    // HCCount is always 990, so a count of 0 shows the stored value was not restored.
    void restore() {
        QFETCH(QString, hitCounter);
        QFETCH(QString, accumulate);
        QFETCH(QString, reset);
        QFETCH(bool, enabled);
        QFETCH(bool, accumulateMode);
        QFETCH(qint64, count);
        AppSettings& settings = parts_->settings;
        for (const auto& [key, value] :
             {std::pair{s("HitCounter"), hitCounter}, std::pair{s("HCAccumulate"), accumulate},
              std::pair{s("HCResetOnStartup"), reset}})
            if (!value.isNull())
                settings.setValue(key, value);
        settings.setValue(s("HCCount"), s("990"));
        HitCounter& hc = counter();
        hc.restore();
        QCOMPARE(hc.enabled(), enabled);
        QCOMPARE(hc.accumulate(), accumulateMode);
        // After restore exactly one of the two modes is marked.
        QCOMPARE(hc.resetOnStartup(), !accumulateMode);
        QCOMPARE(parts_->counters.hitCount(), count);
        // The flags are written back settled.
        QCOMPARE(settings.value(s("HitCounter")), enabled ? s("True") : s("False"));
        QCOMPARE(settings.value(s("HCAccumulate")), accumulateMode ? s("True") : s("False"));
        QCOMPARE(settings.value(s("HCResetOnStartup")), accumulateMode ? s("False") : s("True"));
    }

    // A stored colour checks its item. A font value with no item leaves the group unchecked and
    // keeps its setting. A missing position reads as 0, checks Left and writes "0".
    void restoreChecksTheStoredChoices() {
        AppSettings& settings = parts_->settings;
        settings.setValue(s("HCColor"), s("4"));
        settings.setValue(s("HCFont"), s("7"));
        HitCounter& hc = counter();
        hc.restore();
        QCOMPARE(hc.checked(Group::Color), 4);
        QCOMPARE(hc.checked(Group::Font), std::nullopt); // no such item: unchanged
        QCOMPARE(settings.value(s("HCFont")), s("7"));
        QCOMPARE(hc.checked(Group::Position), 0); // missing reads as 0 and is written
        QCOMPARE(settings.value(s("HCPosition")), s("0"));

        // A value that is not a number makes restore throw.
        settings.setValue(s("HCPosition"), s("left"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, hc.restore());
    }

private:
    // Always fetched through parts_, so each test gets the counter of its own ContentParts.
    HitCounter& counter() { return parts_->content.hitCounter(); }

    // The temporary program folder whose path ContentParts is built on.
    TempProgramFolder program_;
    ScriptedInteraction ui_;
    // Rebuilt by init for each test and destroyed by cleanup.
    std::unique_ptr<ContentParts> parts_;
};

TAVLO_TEST_MAIN_CORE(TestHitCounter)
#include "test_hit_counter.moc"
