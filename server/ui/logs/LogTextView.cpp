#include "LogTextView.h"

#include "LogTextAccessible.h"
#include "TextHelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {
constexpr int kMargin = 3;

// Control characters show as blanks, one column each, so columns stay where positions are.
QString shownText(QByteArrayView bytes) {
    QString shown = Latin1Text(bytes);
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return shown;
}
} // namespace

LogTextView::LogTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    LogTextAccessible::install();
    // One width for every character: a column is found by arithmetic, not by measuring lines.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void LogTextView::setLogText(QByteArray text) {
    const QByteArray oldText = std::exchange(text_, std::move(text));
    lineStarts_.assign(1, 0);
    longestLine_ = 0;
    const char* bytes = text_.constData();
    const qsizetype size = text_.size();
    qsizetype start = 0;
    while (start < size) {
        const void* end = std::memchr(bytes + start, '\n', size_t(size - start));
        if (!end)
            break;
        const qsizetype next = static_cast<const char*>(end) - bytes + 1;
        longestLine_ = std::max(longestLine_, next - start);
        lineStarts_.push_back(next);
        start = next;
    }
    longestLine_ = std::max(longestLine_, size - start);
    anchor_ = cursor_ = 0;
    LogTextAccessible::textReplaced(this, oldText);
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

qsizetype LogTextView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

PaneSelection LogTextView::selection() const {
    return {std::min(anchor_, cursor_), std::abs(cursor_ - anchor_)};
}

void LogTextView::setSelection(PaneSelection selection) {
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldCursor = cursor_;
    anchor_ = std::clamp<qsizetype>(selection.start, 0, text_.size());
    cursor_ = std::clamp<qsizetype>(selection.start + selection.length, anchor_, text_.size());
    selectionChanged(oldAnchor, oldCursor);
}

void LogTextView::setCursorPosition(qsizetype position) {
    moveCursor(position, false);
}

void LogTextView::moveCursor(qsizetype position, bool extend) {
    const qsizetype oldAnchor = anchor_;
    const qsizetype oldCursor = cursor_;
    cursor_ = std::clamp<qsizetype>(position, 0, text_.size());
    if (!extend)
        anchor_ = cursor_;
    scrollTo(cursor_);
    selectionChanged(oldAnchor, oldCursor);
}

void LogTextView::selectionChanged(qsizetype oldAnchor, qsizetype oldCursor) {
    if (oldAnchor == anchor_ && oldCursor == cursor_)
        return;
    viewport()->update();
    LogTextAccessible::selectionMoved(this, oldCursor != cursor_);
}

void LogTextView::selectMatch(PaneSelection match) {
    setFocus(Qt::OtherFocusReason);
    setSelection(match);
    scrollTo(match.start);
}

QString LogTextView::selectedText() const {
    const PaneSelection s = selection();
    return Latin1Text(text().sliced(s.start, s.length));
}

void LogTextView::copy() const {
    if (selection().length > 0)
        QApplication::clipboard()->setText(selectedText());
}

qreal LogTextView::charWidth() const {
    // The exact advance: whole pixels would drift from the drawn text along a long line.
    return QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M'));
}

QRect LogTextView::characterRect(qsizetype position) const {
    const qsizetype line = lineOf(std::clamp<qsizetype>(position, 0, text_.size()));
    const int height = QFontMetrics(font()).height();
    const qsizetype column = position - lineStart(line);
    const qreal x = kMargin - horizontalScrollBar()->value() + qreal(column) * charWidth();
    const qsizetype y = kMargin + (line - firstVisibleLine()) * height;
    return QRect(int(std::clamp<qreal>(std::round(x), INT_MIN / 2, INT_MAX / 2)),
                 int(std::clamp<qsizetype>(y, INT_MIN / 2, INT_MAX / 2)),
                 int(std::ceil(charWidth())), height);
}

qsizetype LogTextView::lineOf(qsizetype position) const {
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return qsizetype(after - lineStarts_.begin()) - 1;
}

QByteArrayView LogTextView::lineText(qsizetype line) const {
    const qsizetype start = lineStarts_[size_t(line)];
    const bool last = line + 1 >= lineCount();
    qsizetype end = last ? text_.size() : lineStarts_[size_t(line + 1)] - 1;
    if (!last && end > start && text_[end - 1] == '\r')
        --end;
    return QByteArrayView(text_).sliced(start, end - start);
}

qsizetype LogTextView::positionAt(const QPoint& point) const {
    const QFontMetrics metrics(font());
    const int rowOffset = point.y() - kMargin;
    const int rows =
        rowOffset < 0 ? -1 - (-rowOffset - 1) / metrics.height() : rowOffset / metrics.height();
    const qsizetype line = std::clamp<qsizetype>(firstVisibleLine() + rows, 0, lineCount() - 1);
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    const qsizetype column = std::clamp<qsizetype>(qsizetype(std::floor(x / charWidth() + 0.5)), 0,
                                                   lineText(line).size());
    return lineStarts_[size_t(line)] + column;
}

void LogTextView::updateScrollBars() {
    const QFontMetrics metrics(font());
    const int visibleLines = std::max(1, (viewport()->height() - 2 * kMargin) / metrics.height());
    verticalScrollBar()->setRange(0, int(std::max<qsizetype>(0, lineCount() - visibleLines)));
    verticalScrollBar()->setPageStep(visibleLines);
    verticalScrollBar()->setSingleStep(1);
    const qsizetype width = qsizetype(std::ceil(qreal(longestLine_) * charWidth())) + 2 * kMargin;
    horizontalScrollBar()->setRange(
        0, int(std::clamp<qsizetype>(width - viewport()->width(), 0, INT_MAX / 2)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(int(std::ceil(charWidth())));
}

void LogTextView::scrollTo(qsizetype position) {
    const qsizetype line = lineOf(position);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value() || line >= vertical->value() + vertical->pageStep())
        vertical->setValue(int(line - vertical->pageStep() / 2));
    const qsizetype x = qsizetype(qreal(position - lineStarts_[size_t(line)]) * charWidth());
    QScrollBar* horizontal = horizontalScrollBar();
    if (x < horizontal->value() || x >= horizontal->value() + viewport()->width() - 2 * kMargin)
        horizontal->setValue(int(std::max<qsizetype>(0, x - viewport()->width() / 2)));
}

void LogTextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int lineHeight = QFontMetrics(font()).height();
    int y = kMargin;
    for (qsizetype line = firstVisibleLine(); line < lineCount() && y < viewport()->height();
         ++line, y += lineHeight)
        paintLine(painter, line, y);
    if (hasFocus()) {
        const QRect caret = characterRect(cursor_);
        painter.fillRect(caret.x(), caret.y(), 1, caret.height(), palette().color(QPalette::Text));
    }
}

void LogTextView::paintLine(QPainter& painter, qsizetype line, int y) {
    const QFontMetrics metrics(font());
    const qreal width = charWidth();
    const int left = kMargin - horizontalScrollBar()->value();
    const QByteArrayView bytes = lineText(line);
    const QString shown = shownText(bytes);
    const QRect row(0, y, viewport()->width(), metrics.height());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(left, y + metrics.ascent()), shown);

    const PaneSelection s = selection();
    const qsizetype start = lineStarts_[size_t(line)];
    const qsizetype from = std::max(s.start, start) - start;
    const qsizetype to = std::min(s.start + s.length, start + bytes.size()) - start;
    if (s.length == 0 || to <= from)
        return;
    const QRectF marked(left + qreal(from) * width, y, qreal(to - from) * width, metrics.height());
    painter.save();
    painter.fillRect(marked & QRectF(row), palette().brush(QPalette::Highlight));
    painter.setClipRect(marked);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(QPoint(left, y + metrics.ascent()), shown);
    painter.restore();
}

void LogTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void LogTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void LogTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    moveCursor(positionAt(event->position().toPoint()), true);
}

void LogTextView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        setSelection({0, text_.size()});
        return;
    }
    if (moveByKey(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

bool LogTextView::moveByKey(const QKeyEvent* event) {
    // The caret moves as in every read-only text pane; Shift extends the selection.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qsizetype line = lineOf(cursor_);
    const qsizetype column = cursor_ - lineStart(line);
    const auto onLine = [this, column](qsizetype target) {
        target = std::clamp<qsizetype>(target, 0, lineCount() - 1);
        return lineStart(target) + std::min(column, lineEnd(target) - lineStart(target));
    };
    const qsizetype page = std::max(1, verticalScrollBar()->pageStep());
    qsizetype target = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // Over a line end (LF or CR LF) in one step.
        target = cursor_ == lineStart(line) && line > 0 ? lineEnd(line - 1) : cursor_ - 1;
        break;
    case Qt::Key_Right:
        target =
            cursor_ == lineEnd(line) && line + 1 < lineCount() ? lineStart(line + 1) : cursor_ + 1;
        break;
    case Qt::Key_Up:
        target = onLine(line - 1);
        break;
    case Qt::Key_Down:
        target = onLine(line + 1);
        break;
    case Qt::Key_PageUp:
        target = onLine(line - page);
        break;
    case Qt::Key_PageDown:
        target = onLine(line + page);
        break;
    case Qt::Key_Home:
        target = control ? 0 : lineStart(line);
        break;
    case Qt::Key_End:
        target = control ? text_.size() : lineEnd(line);
        break;
    default:
        return false;
    }
    moveCursor(target, extend);
    return true;
}

void LogTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyItem = menu.addAction(QStringLiteral("Copy"), this, &LogTextView::copy);
    copyItem->setShortcut(QKeySequence::Copy);
    copyItem->setEnabled(selection().length > 0);
    QAction* all = menu.addAction(QStringLiteral("Select All"), this, [this] {
        setSelection({0, text_.size()});
    });
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void LogTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the caret shows
}

void LogTextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
