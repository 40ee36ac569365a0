#include "ActivityPaneAccessible.h"

#include "ActivityPane.h"

#include <algorithm>

namespace {
QAccessibleInterface* activityPaneFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ActivityPane"))
        if (auto* pane = qobject_cast<ActivityPane*>(object))
            return new ActivityPaneAccessible(pane);
    return nullptr;
}
} // namespace

ActivityPaneAccessible::ActivityPaneAccessible(ActivityPane* pane)
    : QAccessibleWidget(pane, QAccessible::EditableText) {}

void ActivityPaneAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(activityPaneFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ActivityPaneAccessible::textChanged(ActivityPane* pane, qint64 oldEnd,
                                         const QString& dropped) {
    const ActivityRing& ring = pane->entries();
    if (!QAccessible::isActive())
        return;
    if (!dropped.isEmpty()) {
        QAccessibleTextRemoveEvent removed(pane, 0, dropped);
        QAccessible::updateAccessibility(&removed);
    }
    const qsizetype from = qsizetype(std::max(oldEnd, ring.base()) - ring.base());
    if (from < ring.size()) {
        QAccessibleTextInsertEvent inserted(pane, int(from), ring.text(from, ring.size()));
        QAccessible::updateAccessibility(&inserted);
    }
}

void ActivityPaneAccessible::selectionMoved(ActivityPane* pane, bool cursorMoved) {
    if (!QAccessible::isActive())
        return;
    const qsizetype anchor = pane->anchorPosition();
    const qsizetype cursor = pane->cursorPosition();
    QAccessibleTextSelectionEvent selected(pane, int(std::min(anchor, cursor)),
                                           int(std::max(anchor, cursor)));
    selected.setCursorPosition(int(cursor));
    QAccessible::updateAccessibility(&selected);
    if (cursorMoved) {
        QAccessibleTextCursorEvent moved(pane, int(cursor));
        QAccessible::updateAccessibility(&moved);
    }
}

ActivityPane* ActivityPaneAccessible::pane() const {
    return static_cast<ActivityPane*>(widget());
}

void* ActivityPaneAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ActivityPaneAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

void ActivityPaneAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const qsizetype anchor = pane()->anchorPosition();
    const qsizetype cursor = pane()->cursorPosition();
    if (selectionIndex != 0 || anchor == cursor)
        return;
    *startOffset = int(std::min(anchor, cursor));
    *endOffset = int(std::max(anchor, cursor));
}

int ActivityPaneAccessible::selectionCount() const {
    return pane()->anchorPosition() != pane()->cursorPosition() ? 1 : 0;
}

void ActivityPaneAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset); // one selection at most
}

void ActivityPaneAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        pane()->setCursorPosition(pane()->cursorPosition());
}

void ActivityPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        pane()->setSelection(startOffset, endOffset);
}

int ActivityPaneAccessible::cursorPosition() const {
    return int(pane()->cursorPosition());
}

void ActivityPaneAccessible::setCursorPosition(int position) {
    pane()->setCursorPosition(position);
}

QString ActivityPaneAccessible::text(int startOffset, int endOffset) const {
    const ActivityRing& ring = pane()->entries();
    return ring.text(startOffset, endOffset < 0 ? ring.size() : endOffset);
}

QString ActivityPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    return pieceAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString ActivityPaneAccessible::textBeforeOffset(int offset,
                                                 QAccessible::TextBoundaryType boundaryType,
                                                 int* startOffset, int* endOffset) const {
    return pieceBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString ActivityPaneAccessible::textAfterOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const {
    return pieceAfterOffset(offset, boundaryType, startOffset, endOffset);
}

qsizetype ActivityPaneAccessible::piecesSize() const {
    return pane()->entries().size();
}

AccessibleTextPieces::Line ActivityPaneAccessible::lineAround(qsizetype offset) const {
    // The text line around the offset: within its entry, between the entry's own breaks.
    const ActivityRing& ring = pane()->entries();
    const int index = ring.entryAt(offset);
    const qsizetype entryStart = ring.entryStart(index);
    const QString& entryText = ring.entry(index).text;
    const qsizetype column = offset - entryStart;
    const qsizetype before = column > 0 ? entryText.lastIndexOf(QLatin1Char('\n'), column - 1) : -1;
    const qsizetype after = entryText.indexOf(QLatin1Char('\n'), column);
    const qsizetype lineEnd = after >= 0 ? entryStart + after : entryStart + entryText.size();
    return {entryStart + before + 1, lineEnd, std::min(lineEnd + 1, ring.size())};
}

QString ActivityPaneAccessible::piecesText(qsizetype start, qsizetype end) const {
    return pane()->entries().text(start, end);
}

int ActivityPaneAccessible::characterCount() const {
    return int(pane()->entries().size());
}

QRect ActivityPaneAccessible::characterRect(int offset) const {
    const QRect box = pane()->characterRect(offset);
    return QRect(pane()->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int ActivityPaneAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = pane()->viewport()->mapFromGlobal(point);
    if (!pane()->viewport()->rect().contains(local))
        return -1;
    return int(pane()->positionAt(local));
}

void ActivityPaneAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Q_UNUSED(endIndex);
    pane()->scrollTo(startIndex);
}

QString ActivityPaneAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // Colours are not told: the text says the same without them.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
