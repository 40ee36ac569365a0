#pragma once

// The hit counter: counting the home page's visits, the options behind the "Hit Counter" menu
// (whose check marks show them), the counter snippet written into the home page, and the
// start-up restore. The Hits counter is the count; the settings carry the options across runs.
//
//   HitCounter& hc = content.hitCounter();
//   hc.restore();                        // once, at start-up, after the count is set to 0
//   page = hc.countVisit(page);          // a visit to the home page, given its text
//   hc.toggleEnabled();                  // the menu items call these
//   hc.choose(HitCounter::Group::Color, 8);
//   QByteArray p = hc.BuildHitCounterHtml();

#include "HitCountStore.h"

#include <QByteArray>
#include <QObject>

#include <optional>
#include <span>

class AppSettings;
class ServerCounters;
class UserInteraction;

class HitCounter : public QObject {
    Q_OBJECT
public:
    enum class Group { Color, Font, Position };

    // One choice item of a group, in menu order.
    struct Choice {
        const char* objectName;
        const char* caption;
        Group group;
        int value;
    };
    static std::span<const Choice> choices();
    static const char* settingKey(Group group);

    // Counts in `counters`; the options live in `settings`; "String" and "Enter Value" ask
    // through `interaction`.
    HitCounter(AppSettings& settings, ServerCounters& counters, UserInteraction& interaction,
               QObject* parent = nullptr);

    // Check marks.
    bool enabled() const { return enabled_; }
    bool accumulate() const { return accumulate_; }
    bool resetOnStartup() const { return resetOnStartup_; }
    // The checked item's value of a group; nothing when no item of it is checked.
    std::optional<int> checked(Group group) const { return checked_[index(group)]; }

    // The menu items.
    void toggleEnabled();
    void toggleAccumulate();
    void toggleResetOnStartup();
    // Reverses the item's check mark; when it is now checked the others of its group are
    // unchecked and the group's setting takes the value.
    void choose(Group group, int value);
    // "String": asks for the label shown before the count.
    void enterString();
    // "Enter Value": asks until a whole number from 0 to 32767 is given, or the program is
    // ending (the count then stays).
    void enterValue();

    // Start-up: check marks and the count from the settings, writing the flags back settled.
    // Throws when a numeric setting does not read as a number.
    void restore();

    // A visit to the home page: one more hit. While the counter is enabled the count is stored
    // (within a second) and the page, given as read, gets the snippet before its first </div>
    // (any case; at its end when it has none); otherwise the page is returned as it is.
    QByteArray countVisit(QByteArray page);

    // The counter snippet for the current count, from the settings as they stand now.
    QByteArray BuildHitCounterHtml() const;

    // Where counted hits are stored ("HCCount") while the counter is enabled.
    HitCountStore& countStore() { return countStore_; }

signals:
    // A check mark changed.
    void changed();

private:
    static size_t index(Group group) { return static_cast<size_t>(group); }
    static bool hasItem(Group group, int value);

    AppSettings& settings_;
    ServerCounters& counters_;
    UserInteraction& interaction_;
    bool enabled_ = false;
    bool accumulate_ = false;
    bool resetOnStartup_ = false;
    std::optional<int> checked_[3];
    HitCountStore countStore_;
};

// The snippet for the given count from the stored "HCColor", "HCFont", "HCPosition" and
// "HCText". Throws when a numeric setting does not read as a number.
QByteArray BuildHitCounterHtml(const AppSettings& settings, qint64 hitCount);

namespace HitCounterTexts {
inline constexpr char Title[] = "Hit Counter";
inline constexpr char EnableFirst[] = "Please enable the hit counter first.";
inline constexpr char StringPrompt[] = "Enter the hit counter display text. (Ex. Visitors - )";
inline constexpr char ValuePrompt[] = "Enter the hit counter value.  (Ex. 500)";
inline constexpr char InvalidNumber[] = "Please enter a valid number.";
inline constexpr char DefaultLabel[] = "Tavlo HitCounter ";
} // namespace HitCounterTexts
