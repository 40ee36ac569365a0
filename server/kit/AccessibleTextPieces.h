#pragma once

#include <QAccessible>
#include <QString>

#include <utility>

// How a screen reader walks a read-only text by characters, words, sentences and lines, for the
// panes that paint their own text. A pane says how long its text is, where the line around an
// offset lies, and gives its text by range; the pieces are found here.
class AccessibleTextPieces {
public:
    struct Line {
        qsizetype start = 0;
        qsizetype wordsEnd = 0; // words and sentences are sought in [start, wordsEnd)
        qsizetype next = 0;     // where the next line begins, or the text's end
    };
    virtual ~AccessibleTextPieces() = default;

protected:
    virtual qsizetype piecesSize() const = 0;
    virtual Line lineAround(qsizetype offset) const = 0; // offset within [0, piecesSize()]
    virtual QString piecesText(qsizetype start, qsizetype end) const = 0;

    // What QAccessibleTextInterface's textAtOffset, textBeforeOffset and textAfterOffset answer.
    QString pieceAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const;
    QString pieceBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                              int* endOffset) const;
    QString pieceAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const;

private:
    // The piece of the given kind around the offset: [start, end).
    std::pair<qsizetype, qsizetype> pieceAt(qsizetype offset,
                                            QAccessible::TextBoundaryType type) const;
};
