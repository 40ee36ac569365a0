#include "LogTextAccessible.h"

#include "LogTextView.h"
#include "TextHelpers.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {
QAccessibleInterface* logPaneFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("LogTextView"))
        if (auto* view = qobject_cast<LogTextView*>(object))
            return new LogTextAccessible(view);
    return nullptr;
}

// Positions beyond what an int holds (logs over 2 GB) are out of a reader's reach.
int toInt(qsizetype value) {
    return int(std::min<qsizetype>(value, INT_MAX));
}

} // namespace

LogTextAccessible::LogTextAccessible(LogTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void LogTextAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(logPaneFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void LogTextAccessible::textReplaced(LogTextView* view, const QByteArray& oldText) {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent event(view, 0, Latin1Text(oldText), Latin1Text(view->text()));
    QAccessible::updateAccessibility(&event);
}

void LogTextAccessible::selectionMoved(LogTextView* view, bool cursorMoved) {
    const PaneSelection selection = view->selection();
    QAccessibleTextSelectionEvent selected(view, toInt(selection.start),
                                           toInt(selection.start + selection.length));
    selected.setCursorPosition(toInt(view->cursorPosition()));
    QAccessible::updateAccessibility(&selected);
    if (cursorMoved) {
        QAccessibleTextCursorEvent moved(view, toInt(view->cursorPosition()));
        QAccessible::updateAccessibility(&moved);
    }
}

LogTextView* LogTextAccessible::view() const {
    return static_cast<LogTextView*>(widget());
}

void* LogTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LogTextAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

void LogTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const PaneSelection selection = view()->selection();
    if (selectionIndex != 0 || selection.length == 0)
        return;
    *startOffset = toInt(selection.start);
    *endOffset = toInt(selection.start + selection.length);
}

int LogTextAccessible::selectionCount() const {
    return view()->selection().length > 0 ? 1 : 0;
}

void LogTextAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset); // one selection at most
}

void LogTextAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        view()->setCursorPosition(view()->cursorPosition());
}

void LogTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int start = std::min(startOffset, endOffset);
    view()->setSelection({start, std::abs(endOffset - startOffset)});
}

int LogTextAccessible::cursorPosition() const {
    return toInt(view()->cursorPosition());
}

void LogTextAccessible::setCursorPosition(int position) {
    view()->setCursorPosition(position);
}

QString LogTextAccessible::text(int startOffset, int endOffset) const {
    const QByteArrayView all = view()->text();
    const qsizetype start = std::clamp<qsizetype>(startOffset, 0, all.size());
    const qsizetype end =
        endOffset < 0 ? all.size() : std::clamp<qsizetype>(endOffset, start, all.size());
    return Latin1Text(all.sliced(start, end - start));
}

QString LogTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
    return pieceAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString LogTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    return pieceBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString LogTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    return pieceAfterOffset(offset, boundaryType, startOffset, endOffset);
}

qsizetype LogTextAccessible::piecesSize() const {
    return view()->text().size();
}

AccessibleTextPieces::Line LogTextAccessible::lineAround(qsizetype offset) const {
    const LogTextView* pane = view();
    const qsizetype line = pane->lineOf(offset);
    const qsizetype start = pane->lineStart(line);
    const qsizetype next =
        line + 1 < pane->lineCount() ? pane->lineStart(line + 1) : pane->text().size();
    // Words are sought in the line with its break, as a log line is stored.
    return {start, next, next};
}

QString LogTextAccessible::piecesText(qsizetype start, qsizetype end) const {
    return text(toInt(start), toInt(end));
}

int LogTextAccessible::characterCount() const {
    return toInt(view()->text().size());
}

QRect LogTextAccessible::characterRect(int offset) const {
    const QRect box = view()->characterRect(offset);
    return QRect(view()->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int LogTextAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return toInt(view()->positionAt(local));
}

void LogTextAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Q_UNUSED(endIndex);
    view()->scrollTo(startIndex);
}

QString LogTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One look for the whole text: no attributes to tell.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
