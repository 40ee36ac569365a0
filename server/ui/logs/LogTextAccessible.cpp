#include "LogTextAccessible.h"

#include "LogTextView.h"
#include "TextHelpers.h"

#include <QScrollBar>
#include <QTextBoundaryFinder>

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

std::pair<qsizetype, qsizetype>
LogTextAccessible::pieceAt(qsizetype offset, QAccessible::TextBoundaryType type) const {
    const LogTextView* pane = view();
    const qsizetype size = pane->text().size();
    const qsizetype line = pane->lineOf(std::clamp<qsizetype>(offset, 0, size));
    const qsizetype lineStart = pane->lineStart(line);
    const qsizetype nextLine = line + 1 < pane->lineCount() ? pane->lineStart(line + 1) : size;
    switch (type) {
    case QAccessible::CharBoundary:
        return {offset, std::min(offset + 1, size)};
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        // A line with its end, as readers expect it.
        return {lineStart, nextLine};
    case QAccessible::NoBoundary:
        return {0, size};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        break;
    }
    // Words and sentences never cross a log line: they are found within the line alone.
    const QString lineText = Latin1Text(pane->text().sliced(lineStart, nextLine - lineStart));
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               lineText);
    const qsizetype column = offset - lineStart;
    finder.setPosition(column);
    qsizetype start = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    finder.setPosition(column);
    qsizetype end = finder.toNextBoundary();
    if (start < 0)
        start = 0;
    if (end < 0)
        end = lineText.size();
    return {lineStart + start, lineStart + end};
}

QString LogTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int* startOffset, int* endOffset) const {
    const qsizetype size = view()->text().size();
    if (offset < 0 || offset > size ||
        (offset == size && boundaryType == QAccessible::CharBoundary)) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const auto [start, end] = pieceAt(offset, boundaryType);
    *startOffset = toInt(start);
    *endOffset = toInt(end);
    return text(*startOffset, *endOffset);
}

QString LogTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    const qsizetype size = view()->text().size();
    *startOffset = *endOffset = -1;
    if (offset <= 0 || offset > size)
        return {};
    const qsizetype here = pieceAt(offset == size ? offset - 1 : offset, boundaryType).first;
    const qsizetype before =
        offset == size && boundaryType == QAccessible::CharBoundary ? offset - 1 : here - 1;
    if (before < 0)
        return {};
    return textAtOffset(int(before), boundaryType, startOffset, endOffset);
}

QString LogTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    const qsizetype size = view()->text().size();
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset >= size)
        return {};
    const qsizetype after = pieceAt(offset, boundaryType).second;
    if (after >= size)
        return {};
    return textAtOffset(int(after), boundaryType, startOffset, endOffset);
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
