#pragma once

#include "AccessibleTextPieces.h"

#include <QAccessibleWidget>

#include <utility>

class LogTextView;

// What a screen reader reads of a log pane: a read-only, multi-line text with its characters
// and lines, caret and selection, in the pane's own positions (one character per byte of the
// log). The text is read from the pane on demand, a range at a time, so even a log of a hundred
// megabytes costs nothing until a reader asks, and little when it does.
class LogTextAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          private AccessibleTextPieces {
public:
    explicit LogTextAccessible(LogTextView* view);

    // Registers the interface for every log pane (once per program).
    static void install();
    // The pane's text was replaced (told only while a reader listens: the text goes along), or
    // its selection or caret moved: readers are told.
    static void textReplaced(LogTextView* view, const QByteArray& oldText);
    static void selectionMoved(LogTextView* view, bool cursorMoved);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    LogTextView* view() const;
    // AccessibleTextPieces
    qsizetype piecesSize() const override;
    Line lineAround(qsizetype offset) const override;
    QString piecesText(qsizetype start, qsizetype end) const override;
};
