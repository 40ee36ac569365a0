#include "AccessibleTextPieces.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace {
// Positions beyond what an int holds (texts over 2 GB) are out of a reader's reach.
int toInt(qsizetype value) {
    return int(std::min<qsizetype>(value, INT_MAX));
}
} // namespace

std::pair<qsizetype, qsizetype>
AccessibleTextPieces::pieceAt(qsizetype offset, QAccessible::TextBoundaryType type) const {
    const qsizetype size = piecesSize();
    offset = std::clamp<qsizetype>(offset, 0, size);
    const Line line = lineAround(offset);
    switch (type) {
    case QAccessible::CharBoundary:
        return {offset, std::min(offset + 1, size)};
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        // A line with its end, as readers expect it.
        return {line.start, line.next};
    case QAccessible::NoBoundary:
        return {0, size};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        break;
    }
    // Words and sentences never cross a line: they are found within the line alone.
    const QString lineText = piecesText(line.start, line.wordsEnd);
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               lineText);
    const qsizetype column = offset - line.start;
    finder.setPosition(column);
    qsizetype start = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    finder.setPosition(column);
    qsizetype end = finder.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = lineText.size();
    return {line.start + start, line.start + end};
}

QString AccessibleTextPieces::pieceAtOffset(int offset, QAccessible::TextBoundaryType type,
                                            int* startOffset, int* endOffset) const {
    const qsizetype size = piecesSize();
    if (offset < 0 || offset > size || (offset == size && type == QAccessible::CharBoundary)) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const auto [start, end] = pieceAt(offset, type);
    *startOffset = toInt(start);
    *endOffset = toInt(end);
    return piecesText(*startOffset, *endOffset);
}

QString AccessibleTextPieces::pieceBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                                int* startOffset, int* endOffset) const {
    const qsizetype size = piecesSize();
    *startOffset = *endOffset = -1;
    if (offset <= 0 || offset > size)
        return {};
    const qsizetype here = pieceAt(offset == size ? offset - 1 : offset, type).first;
    const qsizetype before =
        offset == size && type == QAccessible::CharBoundary ? offset - 1 : here - 1;
    if (before < 0)
        return {};
    return pieceAtOffset(int(before), type, startOffset, endOffset);
}

QString AccessibleTextPieces::pieceAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                               int* startOffset, int* endOffset) const {
    const qsizetype size = piecesSize();
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset >= size)
        return {};
    const qsizetype after = pieceAt(offset, type).second;
    if (after >= size)
        return {};
    return pieceAtOffset(int(after), type, startOffset, endOffset);
}
