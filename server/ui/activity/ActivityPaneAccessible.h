#pragma once

#include "AccessibleTextPieces.h"

#include <QAccessibleWidget>

#include <utility>

class ActivityPane;

// What a screen reader reads of the activity pane: a read-only, multi-line text with its
// characters, lines, caret and selection, in the pane's own positions. The text is read from
// the pane's entries on demand, a range at a time; readers are told what the pane's layout
// passes added and dropped.
class ActivityPaneAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               private AccessibleTextPieces {
public:
    explicit ActivityPaneAccessible(ActivityPane* pane);

    // Registers the interface for every activity pane (once per program).
    static void install();
    // Entries came since the text ended at `oldEnd` (counted since the pane began), and the
    // oldest went; or the selection or caret moved. Readers are told, when any listen.
    static void textChanged(ActivityPane* pane, qint64 oldEnd, const QString& dropped);
    static void selectionMoved(ActivityPane* pane, bool cursorMoved);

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
    ActivityPane* pane() const;
    // AccessibleTextPieces
    qsizetype piecesSize() const override;
    Line lineAround(qsizetype offset) const override;
    QString piecesText(qsizetype start, qsizetype end) const override;
};
