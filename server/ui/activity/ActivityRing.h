#pragma once

#include <QColor>
#include <QString>

#include <vector>

// One entry of the activity pane: a paragraph of text in coloured runs.
struct ActivityEntry {
    // A run of one colour starts at `start` and goes on to the next run's start.
    struct Run {
        qsizetype start;
        QRgb colour;
    };
    QString text; // breaks within the entry (the lines of a request) are '\n'
    std::vector<Run> runs;
    qint64 start = 0; // of its first character, counted since the ring began
    // The pane's measure at its width: the entry's visual lines and where they start, counted
    // in lines since the ring began.
    int lines = 0;
    qint64 lineStart = 0;
};

// The entries of the activity pane, the newest last, at most `limit` of them: a new entry
// beyond that takes the place of the oldest. Text is appended as the engine sends it, in
// pieces: a piece that opens with a line break (CR LF, CR or LF) starts a new entry, the others
// go on the last one. Positions count characters of the text the entries make when joined by
// line ends, from the oldest entry kept.
class ActivityRing {
public:
    explicit ActivityRing(int limit);

    void append(const QString& piece, const QColor& colour);

    int count() const { return count_; }
    ActivityEntry& entry(int index) { return slots_[slot(index)]; }
    const ActivityEntry& entry(int index) const { return slots_[slot(index)]; }
    // A number that stays with an entry while it is kept: the entries made before it.
    qint64 serial(int index) const { return dropped_ + index; }
    qint64 droppedEntries() const { return dropped_; }

    // All positions are relative to the oldest entry kept.
    qsizetype size() const;
    qsizetype entryStart(int index) const { return qsizetype(entry(index).start - base()); }
    int entryAt(qsizetype position) const;
    QString text(qsizetype from, qsizetype to) const;
    QString plainText() const { return text(0, size()); }
    QColor colourAt(qsizetype position) const;
    // Where a position counted since the ring began is now (0 when it has been dropped).
    qint64 base() const { return entry(0).start; }

    // While set, the text of dropped entries is kept for takeDroppedText (for screen readers,
    // who are told what went).
    void setKeepDroppedText(bool keep) { keepDropped_ = keep; }
    QString takeDroppedText();

private:
    size_t slot(int index) const { return size_t((head_ + index) % limit_); }
    void startEntry();

    int limit_;
    std::vector<ActivityEntry> slots_;
    int head_ = 0;
    int count_ = 0;
    qint64 dropped_ = 0;
    bool keepDropped_ = false;
    QString droppedText_;
};
