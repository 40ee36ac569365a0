#include "ActivityRing.h"

#include <algorithm>
#include <utility>

ActivityRing::ActivityRing(int limit) : limit_(std::max(1, limit)) {
    // The pane starts as an empty paragraph, as a text document does.
    slots_.emplace_back();
    count_ = 1;
}

void ActivityRing::append(const QString& piece, const QColor& colour) {
    if (piece.isEmpty())
        return;
    QString lines = piece;
    if (lines.contains(QLatin1Char('\r'))) {
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    qsizetype from = 0;
    if (lines.startsWith(QLatin1Char('\n'))) {
        startEntry();
        from = 1;
    }
    if (from == lines.size())
        return;
    ActivityEntry& last = entry(count_ - 1);
    const QRgb rgb = colour.rgba();
    if (last.runs.empty() || last.runs.back().colour != rgb)
        last.runs.push_back({last.text.size(), rgb});
    last.text.append(QStringView(lines).sliced(from));
}

void ActivityRing::startEntry() {
    const ActivityEntry& last = entry(count_ - 1);
    const qint64 start = last.start + last.text.size() + 1;
    if (count_ < limit_) {
        if (slots_.size() < size_t(limit_))
            slots_.emplace_back();
        ++count_;
    } else {
        // The oldest makes way; its slot keeps its buffers for the new entry.
        ActivityEntry& oldest = slots_[size_t(head_)];
        if (keepDropped_)
            droppedText_ += oldest.text + QLatin1Char('\n');
        head_ = (head_ + 1) % limit_;
        ++dropped_;
    }
    ActivityEntry& fresh = entry(count_ - 1);
    fresh.text.truncate(0);
    fresh.runs.clear();
    fresh.start = start;
    fresh.lines = 0;
    fresh.lineStart = 0;
}

qsizetype ActivityRing::size() const {
    const ActivityEntry& last = entry(count_ - 1);
    return qsizetype(last.start - base()) + last.text.size();
}

int ActivityRing::entryAt(qsizetype position) const {
    // The last entry that starts at or before the position.
    int low = 0;
    int high = count_ - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (entryStart(middle) <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

QString ActivityRing::text(qsizetype from, qsizetype to) const {
    from = std::clamp<qsizetype>(from, 0, size());
    to = std::clamp<qsizetype>(to, from, size());
    QString out;
    out.reserve(to - from);
    for (int index = entryAt(from); index < count_ && entryStart(index) <= to; ++index) {
        const qsizetype start = entryStart(index);
        const QString& text = entry(index).text;
        if (start > from)
            out += QLatin1Char('\n'); // the break before this entry lies in the range
        const qsizetype begin = std::max(from, start) - start;
        const qsizetype end = std::min(to, start + text.size()) - start;
        if (end > begin)
            out += QStringView(text).sliced(begin, end - begin);
    }
    return out;
}

QColor ActivityRing::colourAt(qsizetype position) const {
    const ActivityEntry& at = entry(entryAt(position));
    const qsizetype offset = position - qsizetype(at.start - base());
    QRgb colour = qRgb(0, 0, 0);
    for (const ActivityEntry::Run& run : at.runs)
        if (run.start <= offset)
            colour = run.colour;
    return QColor::fromRgba(colour);
}

QString ActivityRing::takeDroppedText() {
    return std::exchange(droppedText_, QString());
}
