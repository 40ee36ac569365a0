#include "LogTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMargin = 3;

// Control characters show as blanks, one column each, so columns stay where positions are.
QString shownText(QByteArrayView bytes) {
    QString shown = QString::fromLatin1(bytes);
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return shown;
}
} // namespace

LogTextView::LogTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    // One width for every character: a column is found by arithmetic, not by measuring lines.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void LogTextView::setLogText(QByteArray text) {
    text_ = std::move(text);
    lineStarts_.assign(1, 0);
    longestLine_ = 0;
    const char* data = text_.constData();
    const qsizetype size = text_.size();
    qsizetype start = 0;
    while (start < size) {
        const void* end = std::memchr(data + start, '\n', size_t(size - start));
        if (!end)
            break;
        const qsizetype next = static_cast<const char*>(end) - data + 1;
        longestLine_ = std::max(longestLine_, next - start);
        lineStarts_.push_back(next);
        start = next;
    }
    longestLine_ = std::max(longestLine_, size - start);
    anchor_ = cursor_ = 0;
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
    anchor_ = std::clamp<qsizetype>(selection.start, 0, text_.size());
    cursor_ = std::clamp<qsizetype>(selection.start + selection.length, anchor_, text_.size());
    viewport()->update();
}

void LogTextView::selectMatch(PaneSelection match) {
    setFocus(Qt::OtherFocusReason);
    setSelection(match);
    scrollTo(match.start);
}

QString LogTextView::selectedText() const {
    const PaneSelection s = selection();
    return QString::fromLatin1(text().sliced(s.start, s.length));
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
    const qsizetype line = std::clamp<qsizetype>(
        firstVisibleLine() + (point.y() - kMargin) / metrics.height(), 0, lineCount() - 1);
    const int x = point.x() - kMargin + horizontalScrollBar()->value();
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    const qsizetype column =
        std::clamp<qsizetype>((x + charWidth / 2) / charWidth, 0, lineText(line).size());
    return lineStarts_[size_t(line)] + column;
}

void LogTextView::updateScrollBars() {
    const QFontMetrics metrics(font());
    const int visibleLines = std::max(1, (viewport()->height() - 2 * kMargin) / metrics.height());
    verticalScrollBar()->setRange(0, int(std::max<qsizetype>(0, lineCount() - visibleLines)));
    verticalScrollBar()->setPageStep(visibleLines);
    verticalScrollBar()->setSingleStep(1);
    const qsizetype width =
        longestLine_ * metrics.horizontalAdvance(QLatin1Char('M')) + 2 * kMargin;
    horizontalScrollBar()->setRange(
        0, int(std::clamp<qsizetype>(width - viewport()->width(), 0, INT_MAX / 2)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(metrics.horizontalAdvance(QLatin1Char('M')));
}

void LogTextView::scrollTo(qsizetype position) {
    const qsizetype line = lineOf(position);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value() || line >= vertical->value() + vertical->pageStep())
        vertical->setValue(int(line - vertical->pageStep() / 2));
    const int charWidth = QFontMetrics(font()).horizontalAdvance(QLatin1Char('M'));
    const qsizetype x = (position - lineStarts_[size_t(line)]) * charWidth;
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
}

void LogTextView::paintLine(QPainter& painter, qsizetype line, int y) {
    const QFontMetrics metrics(font());
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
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
    const QRect marked(left + int(from * charWidth), y, int((to - from) * charWidth),
                       metrics.height());
    painter.save();
    painter.fillRect(marked & row, palette().brush(QPalette::Highlight));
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
    cursor_ = positionAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        anchor_ = cursor_;
    viewport()->update();
}

void LogTextView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    cursor_ = positionAt(event->position().toPoint());
    viewport()->update();
}

void LogTextView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        QApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event == QKeySequence::SelectAll) {
        setSelection({0, text_.size()});
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}
