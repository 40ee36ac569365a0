#include "HitCounter.h"

#include "AppSettings.h"
#include "ServerCounters.h"
#include "TextHelpers.h"
#include "UserInteraction.h"

namespace {
constexpr HitCounter::Choice kChoices[] = {
    {"mFDefault", "Default", HitCounter::Group::Font, 0},
    {"mFSansSerif", "Sans-Serif", HitCounter::Group::Font, 1},
    {"mFCursive", "Cursive", HitCounter::Group::Font, 2},
    {"mFFantasy", "Fantasy", HitCounter::Group::Font, 3},
    {"mFMonospace", "Monospace", HitCounter::Group::Font, 4},
    {"mHCDefault", "Default", HitCounter::Group::Color, 0},
    {"mHCBlack", "Black", HitCounter::Group::Color, 1},
    {"mHCWhite", "White", HitCounter::Group::Color, 2},
    {"mHCYellow", "Yellow", HitCounter::Group::Color, 3},
    {"mHCGreen", "Green", HitCounter::Group::Color, 5},
    {"mHCRed", "Red", HitCounter::Group::Color, 8},
    {"mHCBlue", "Blue", HitCounter::Group::Color, 4},
    {"mHCOrange", "Orange", HitCounter::Group::Color, 6},
    {"mHCPurple", "Purple", HitCounter::Group::Color, 7},
    {"mHCSilver", "Silver", HitCounter::Group::Color, 9},
    {"mHCLeft", "Left", HitCounter::Group::Position, 0},
    {"mHCCenter", "Center", HitCounter::Group::Position, 1},
    {"mHCRight", "Right", HitCounter::Group::Position, 2},
};

// Fragments by stored value; index 0 of colour and font means none.
constexpr const char* kColours[] = {nullptr,       "COLOR: black", "COLOR: white",  "COLOR: yellow",
                                    "COLOR: blue", "COLOR: green", "COLOR: orange", "COLOR: purple",
                                    "COLOR: red",  "COLOR: silver"};
constexpr const char* kFonts[] = {nullptr, "FONT-FAMILY: sans-serif", "FONT-FAMILY: cursive",
                                  "FONT-FAMILY: fantasy", "FONT-FAMILY: monospace"};
constexpr const char* kPositions[] = {" class=Section1 align=left", " class=Section1 align=center",
                                      " class=Section1 align=right"};

template <size_t N> const char* fragment(const char* const (&table)[N], int value) {
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : nullptr;
}

// A whole number from 0 to 32767, blanks around it allowed.
std::optional<int> countAnswer(const QString& answer) {
    const QString digits = answer.trimmed();
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int value = digits.toInt();
    if (value > 32767)
        return std::nullopt;
    return value;
}
} // namespace

QByteArray HitCounter::countVisit(QByteArray page) {
    const qint64 count = counters_.hitCount() + 1;
    counters_.setHitCount(count);
    if (!enabled_)
        return page;
    countStore_.save(count);
    const QByteArray snippet = BuildHitCounterHtml();
    const qsizetype at = page.toLower().indexOf("</div>");
    if (at < 0)
        return page + snippet;
    return page.left(at) + "\r\n" + snippet + "\r\n" + page.mid(at);
}

QByteArray BuildHitCounterHtml(const AppSettings& settings, qint64 hitCount) {
    const char* colour = fragment(kColours, settings.intValue(Latin1Text("HCColor")));
    const char* position = fragment(kPositions, settings.intValue(Latin1Text("HCPosition")));
    const char* font = fragment(kFonts, settings.intValue(Latin1Text("HCFont")));
    const QString stored = settings.value(Latin1Text("HCText"));
    const QByteArray label =
        stored.isEmpty() ? QByteArray(HitCounterTexts::DefaultLabel) : stored.toUtf8();

    QByteArray colourPart;
    if (colour) {
        colourPart = QByteArray("style=\"") + colour;
        if (!font)
            colourPart += '"';
    }
    QByteArray styleText;
    if (font && colour)
        styleText = QByteArray(";") + font + '"';
    else if (font)
        styleText = QByteArray("style=\"") + font + '"';

    return QByteArray("<p ") + colourPart + styleText + QByteArray(position ? position : "") +
           "><![if !supportEmptyParas]><![endif]>&nbsp;" + label + ' ' +
           QByteArray::number(hitCount) + "</p>";
}

std::span<const HitCounter::Choice> HitCounter::choices() {
    return kChoices;
}

const char* HitCounter::settingKey(Group group) {
    switch (group) {
    case Group::Color:
        return "HCColor";
    case Group::Font:
        return "HCFont";
    case Group::Position:
        return "HCPosition";
    }
    return "";
}

HitCounter::HitCounter(AppSettings& settings, ServerCounters& counters,
                       UserInteraction& interaction, QObject* parent)
    : QObject(parent), settings_(settings), counters_(counters), interaction_(interaction),
      countStore_(settings) {}

bool HitCounter::hasItem(Group group, int value) {
    for (const Choice& c : kChoices)
        if (c.group == group && c.value == value)
            return true;
    return false;
}

void HitCounter::toggleEnabled() {
    AppSettings& settings = settings_;
    enabled_ = !enabled_;
    if (!enabled_) {
        settings.setFlag(Latin1Text("HitCounter"), false);
        emit changed();
        return;
    }
    settings.setFlag(Latin1Text("HitCounter"), true);
    countStore_.flush(); // the stored count is read next
    if (settings.isTrue(Latin1Text("HCAccumulate"))) {
        accumulate_ = true;
        settings.setFlag(Latin1Text("HCAccumulate"), true);
        counters_.setHitCount(counters_.hitCount() + settings.intValue(Latin1Text("HCCount")));
    }
    if (settings.isTrue(Latin1Text("HCResetOnStartup"))) {
        resetOnStartup_ = true;
        settings.setFlag(Latin1Text("HCResetOnStartup"), true);
    }
    emit changed();
}

void HitCounter::toggleAccumulate() {
    accumulate_ = !accumulate_;
    if (accumulate_)
        resetOnStartup_ = false;
    // The other mode's setting is settled by the next start-up.
    settings_.setFlag(Latin1Text("HCAccumulate"), accumulate_);
    emit changed();
}

void HitCounter::toggleResetOnStartup() {
    resetOnStartup_ = !resetOnStartup_;
    accumulate_ = !resetOnStartup_;
    settings_.setFlag(Latin1Text("HCResetOnStartup"), resetOnStartup_);
    settings_.setFlag(Latin1Text("HCAccumulate"), accumulate_);
    emit changed();
}

void HitCounter::choose(Group group, int value) {
    std::optional<int>& mark = checked_[index(group)];
    if (mark == value) {
        mark.reset(); // the setting keeps its value
    } else {
        mark = value;
        settings_.setValue(Latin1Text(settingKey(group)), QString::number(value));
    }
    emit changed();
}

void HitCounter::enterString() {
    UserInteraction& ui = interaction_;
    if (!enabled_) {
        ui.message(Latin1Text(HitCounterTexts::EnableFirst));
        return;
    }
    const QString answer =
        ui.inputBox(Latin1Text(HitCounterTexts::StringPrompt), Latin1Text(HitCounterTexts::Title));
    if (ui.ending()) // the box was closed by the end of the program, not answered
        return;
    settings_.setValue(Latin1Text("HCText"), answer);
}

void HitCounter::enterValue() {
    UserInteraction& ui = interaction_;
    if (!enabled_) {
        ui.message(Latin1Text(HitCounterTexts::EnableFirst));
        return;
    }
    // Once the program is ending every box returns unanswered: stop asking, change nothing.
    while (!ui.ending()) {
        const QString answer = ui.inputBox(Latin1Text(HitCounterTexts::ValuePrompt),
                                           Latin1Text(HitCounterTexts::Title));
        if (ui.ending())
            return;
        const std::optional<int> value = countAnswer(answer);
        if (value) {
            counters_.setHitCount(*value); // stored, one more, by the next counted hit
            return;
        }
        ui.message(Latin1Text(HitCounterTexts::InvalidNumber));
    }
}

void HitCounter::restore() {
    AppSettings& settings = settings_;
    enabled_ = settings.isTrue(Latin1Text("HitCounter"));
    settings.setFlag(Latin1Text("HitCounter"), enabled_);

    const bool storedAccumulate = settings.isTrue(Latin1Text("HCAccumulate"));
    const bool storedReset = settings.isTrue(Latin1Text("HCResetOnStartup"));
    if (enabled_)
        accumulate_ = storedAccumulate;
    else
        accumulate_ = storedAccumulate || !storedReset;
    resetOnStartup_ = !accumulate_;
    if (enabled_ && accumulate_)
        counters_.setHitCount(settings.intValue(Latin1Text("HCCount")));
    settings.setFlag(Latin1Text("HCAccumulate"), accumulate_);
    settings.setFlag(Latin1Text("HCResetOnStartup"), resetOnStartup_);

    for (const Group group : {Group::Color, Group::Font, Group::Position}) {
        const int value = settings.intValue(Latin1Text(settingKey(group)));
        checked_[index(group)].reset();
        if (hasItem(group, value))
            choose(group, value);
    }
    emit changed();
}

QByteArray HitCounter::BuildHitCounterHtml() const {
    return ::BuildHitCounterHtml(settings_, counters_.hitCount());
}
