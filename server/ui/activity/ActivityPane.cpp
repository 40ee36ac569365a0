/*
 * Draws a scrolling, selectable pane over a bounded ring of coloured entries. Appends start a
 * single-shot frame timer, so several appends lead to one layOut pass. That pass gives each new
 * entry its line count, using a fast ASCII estimate or a real QTextLayout. It then keeps the view
 * on the newest entry or on the line the user was reading. Painting lays out only the entries in
 * view and keeps just those layouts in layouts_. Anchor, caret and line numbers count from the
 * start of the ring's life, so dropping old entries shifts nothing.
 */
#include "ActivityPane.h"

#include "ActivityPaneAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// New entries show at most once a frame.
constexpr int kFrameMs = 16;
// Blank space in pixels on both sides of the wrap width and above the first row; the painter's
// clip also keeps it clear when scrolled.
constexpr int kMargin = 4;

// Line ends become Unicode line separators, which QTextLayout breaks lines at; one character
// replaces one, so positions within the entry still match.
QString layoutText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}
} // namespace

ActivityPane::ActivityPane(QWidget* parent) : QAbstractScrollArea(parent) {
    ActivityPaneAccessible::install();
    setObjectName(QStringLiteral("RichTextBox1"));
    setToolTip(QStringLiteral("Server Activity"));
    // Unkerned, a line's width is the sum of its characters' advances: most entries are
    // measured without laying them out. The difference does not show at this size.
    QFont unkerned = font();
    unkerned.setKerning(false);
    setFont(unkerned);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // long lines wrap
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The scroll bar counts visual lines, not pixels, so one step is one row.
    verticalScrollBar()->setSingleStep(1);
    // A single-shot timer, started only when not already running, turns any number of appends
    // within 16 ms into one layOut pass.
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(kFrameMs);
    connect(&frameTimer_, &QTimer::timeout, this, &ActivityPane::layOut);
}

// Defined here, where QTextLayout is complete, so the unique_ptrs in layouts_ can delete it.
ActivityPane::~ActivityPane() = default;

void ActivityPane::appendActivity(const QString& text, ActivityColour colour) {
    if (text.isEmpty())
        return;
    // The ring keeps the text of entries it drops only while accessibility is active; layOut hands
    // that text to ActivityPaneAccessible.
    ring_.setKeepDroppedText(QAccessible::isActive());
    // What is drawn stays as the last layout pass measured it until the next one.
    ring_.append(text, colourOf(colour));
    // While hidden the entries wait for showEvent.
    if (isVisible() && !frameTimer_.isActive())
        frameTimer_.start();
}

// Unlike appendActivity, this starts the timer even while hidden, so laidOut is still emitted
// then.
void ActivityPane::scheduleLayout() {
    if (!frameTimer_.isActive())
        frameTimer_.start();
}

void ActivityPane::layOut() {
    // Emitted before the visibility check, so listeners hear of every pass, even one that measures
    // nothing.
    emit laidOut();
    if (!isVisible())
        return; // showEvent lays out what came while hidden
    // The line at the top stays there, unless the pane follows the newest entry.
    QScrollBar* bar = verticalScrollBar();
    // At the maximum the pane follows new entries. Otherwise the top entry is remembered by
    // serial, with the row inside it, because indices shift when entries are dropped.
    const bool following = bar->value() >= bar->maximum();
    qint64 topSerial = -1;
    qint64 topRow = 0;
    if (measuredCount() > 0) {
        const int top = entryOfLine(bar->value());
        topSerial = ring_.serial(top);
        topRow = bar->value() - (ring_.entry(top).lineStart - scrollBase_);
    }
    // A width change invalidates every line count and cached layout, so all entries are measured
    // again. Otherwise, with 5 entries measured, measuring restarts at index 4.
    if (measuredWidth_ != textWidth()) {
        measuredWidth_ = textWidth();
        layouts_.clear();
        measureFrom(0);
    } else {
        // The entry last measured may have grown since.
        const int grown = std::max(0, measuredCount() - 1);
        layouts_.erase(ring_.serial(grown));
        measureFrom(grown);
    }
    // Layouts of dropped entries go.
    std::erase_if(layouts_, [this](const auto& kept) { return kept.first < ring_.serial(0); });
    // Line starts keep counting from the ring's first entry ever; subtracting scrollBase_ makes
    // the oldest kept entry's first line row 0 of the scroll bar.
    scrollBase_ = ring_.entry(0).lineStart;
    updateScrollBar();
    qint64 value = 0;
    if (following) {
        value = bar->maximum();
    } else if (topSerial >= ring_.serial(0)) {
        const ActivityEntry& top = ring_.entry(int(topSerial - ring_.droppedEntries()));
        value = top.lineStart - scrollBase_ + std::min<qint64>(topRow, top.lines - 1);
    }
    bar->setValue(int(std::clamp<qint64>(value, 0, bar->maximum())));
    viewport()->update();
    // Screen readers hear what changed since toldEnd_, with any dropped text; toldEnd_ then
    // becomes the current end, counted since the ring began.
    ActivityPaneAccessible::textChanged(this, toldEnd_, ring_.takeDroppedText());
    toldEnd_ = ring_.base() + ring_.size();
}

int ActivityPane::measuredCount() const {
    // measuredTo_ is a serial; less the dropped entries it becomes an index, clamped to the kept
    // count. For example, serial 12 with 5 dropped and 10 kept gives 7.
    return int(std::clamp<qint64>(measuredTo_ - ring_.droppedEntries(), 0, ring_.count()));
}

int ActivityPane::textWidth() const {
    // At least 1, so a collapsed viewport still gives a positive wrap width.
    return std::max(1, viewport()->width() - 2 * kMargin);
}

// Measures the entries from the index on at the pane's width.
void ActivityPane::measureFrom(int index) {
    // Refreshed on every pass from the font, rounded up and at least 1, since rows are divided by
    // it.
    lineHeight_ = std::max(1, int(std::ceil(QFontMetricsF(font()).height())));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (; index < ring_.count(); ++index) {
        ActivityEntry& entry = ring_.entry(index);
        // Each entry starts on the line after the previous entry's last; a previous entry starting
        // at 40 with 3 lines gives 43. Entry 0 keeps its own start, so numbering holds as the
        // front is dropped.
        entry.lineStart = index == 0
                              ? entry.lineStart
                              : ring_.entry(index - 1).lineStart + ring_.entry(index - 1).lines;
        // The cheap count is tried first; 0 means only a real layout can tell.
        int lines = plainLineCount(entry.text);
        if (lines == 0) {
            // A line that may wrap is laid out as it will be drawn.
            QTextLayout layout(layoutText(entry.text), font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(measuredWidth_);
                ++lines;
            }
            layout.endLayout();
        }
        // An entry never counts for fewer than one line.
        entry.lines = std::max(1, lines);
    }
    // Every kept entry is now measured, so this is the serial just past the last one.
    measuredTo_ = ring_.serial(ring_.count());
}

// The entry's lines when each of them plainly fits the width, counted from the advances of its
// characters without shaping the text (most entries are short and ASCII); 0 when one may
// wrap or holds other characters.
int ActivityPane::plainLineCount(const QString& text) {
    // The table is rebuilt when the font changes, or before first use, when the advance of 'M' is
    // still 0.
    if (advancesFont_ != font() || advances_[size_t('M')] == 0) {
        const QFontMetricsF metrics(font());
        for (size_t c = 0; c < advances_.size(); ++c)
            advances_[c] = metrics.horizontalAdvance(QChar(char16_t(c)));
        advancesFont_ = font();
    }
    // Without kerning a shaped line is at most the sum of its advances; with it, a little more
    // at times, so the estimate keeps clear of the edge.
    const qreal fits =
        font().kerning() ? measuredWidth_ * 0.95 - 2 * advances_[size_t('M')] : measuredWidth_ - 1;
    int lines = 1;
    qreal width = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // A line end starts a new row, and each row is checked against the width on its own.
        if (code == u'\n') {
            ++lines;
            width = 0;
            continue;
        }
        // Control and non-ASCII characters have no advance in the table, so such text takes the
        // full layout.
        if (code < 0x20 || code >= 0x7f)
            return 0;
        width += advances_[code];
        // The count is abandoned as soon as a row might wrap.
        if (width > fits)
            return 0;
    }
    return lines;
}

qint64 ActivityPane::totalLines() const {
    // Counts from the oldest kept entry's first line to the end of the last measured entry;
    // unmeasured entries add nothing yet.
    if (measuredCount() == 0)
        return 0;
    const ActivityEntry& last = ring_.entry(measuredCount() - 1);
    return last.lineStart + last.lines - scrollBase_;
}

void ActivityPane::updateScrollBar() {
    // Whole rows that fit below the top margin, at least 1: a 404-pixel viewport with 16-pixel
    // rows holds (404 − 4) / 16 = 25.
    const int page = std::max(1, (viewport()->height() - kMargin) / lineHeight_);
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(page);
    // The maximum is the top line when the last line sits at the bottom, so 100 lines and a 25-row
    // page give 75. It is capped to int range because line counts are 64-bit.
    bar->setRange(0, int(std::clamp<qint64>(totalLines() - page, 0, INT_MAX)));
}

int ActivityPane::entryOfLine(qint64 line) const {
    int low = 0;
    int high = std::max(0, measuredCount() - 1);
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (ring_.entry(middle).lineStart - scrollBase_ <= line)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

QTextLayout& ActivityPane::layoutOf(int index) {
    // Cached by serial, so a layout stays valid when entries ahead of it are dropped.
    std::unique_ptr<QTextLayout>& layout = layouts_[ring_.serial(index)];
    if (layout)
        return *layout;
    const ActivityEntry& entry = ring_.entry(index);
    layout = std::make_unique<QTextLayout>(layoutText(entry.text), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> colours;
    for (size_t run = 0; run < entry.runs.size(); ++run) {
        // Each colour run reaches the next run's start; the last run reaches the end of the text.
        const qsizetype end =
            run + 1 < entry.runs.size() ? entry.runs[run + 1].start : entry.text.size();
        QTextCharFormat format;
        format.setForeground(QColor::fromRgba(entry.runs[run].colour));
        colours.append({int(entry.runs[run].start), int(end - entry.runs[run].start), format});
    }
    layout->setFormats(colours);
    layout->beginLayout();
    int row = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(measuredWidth_);
        // Rows sit at whole lineHeight_ steps, the unit the scroll bar and hit tests count in.
        line.setPosition(QPointF(0, qreal(row++) * lineHeight_));
    }
    layout->endLayout();
    return *layout;
}

void ActivityPane::paintEvent(QPaintEvent*) {
    // measuredWidth_ stays −1 until the first layout pass.
    if (measuredCount() == 0 || measuredWidth_ < 0)
        return; // the first layout pass comes first
    QPainter painter(viewport());
    // The margin stays clear when scrolled, rather than showing the foot of the line above.
    painter.setClipRect(viewport()->rect().adjusted(0, kMargin, 0, 0));
    painter.setPen(palette().color(QPalette::Text));
    const qint64 top = verticalScrollBar()->value();
    // The selection bounds turn from positions since the ring began into positions in the kept
    // text.
    const qsizetype selStart = qsizetype(std::min(anchor_, cursor_) - ring_.base());
    const qsizetype selEnd = qsizetype(std::max(anchor_, cursor_) - ring_.base());
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    std::unordered_map<qint64, std::unique_ptr<QTextLayout>> drawn;
    // Drawing starts at the entry holding the top line and stops at the first entry that begins
    // below the viewport.
    for (int index = entryOfLine(top); index < measuredCount(); ++index) {
        const ActivityEntry& entry = ring_.entry(index);
        // An entry starting 3 lines below the top, with 16-pixel rows, is drawn at 4 + 48 = 52.
        const qint64 y = kMargin + (entry.lineStart - scrollBase_ - top) * lineHeight_;
        if (y >= viewport()->height())
            break;
        QTextLayout& layout = layoutOf(index);
        QList<QTextLayout::FormatRange> selection;
        const qsizetype start = ring_.entryStart(index);
        // The entry's own line end counts as selected when the selection runs over it.
        const qsizetype from = std::max(selStart, start) - start;
        const qsizetype to = std::min(selEnd, start + entry.text.size() + 1) - start;
        if (to > from)
            selection.append({int(from), int(to - from), selected});
        layout.draw(&painter, QPointF(kMargin, qreal(y)), selection);
        // Each drawn layout moves from the cache into the new map, so entries scrolled out of view
        // lose their layouts.
        drawn[ring_.serial(index)] = std::move(layouts_[ring_.serial(index)]);
    }
    layouts_ = std::move(drawn); // only what is in view stays laid out
    if (hasFocus()) {
        // The caret is a one-pixel bar at the left of the cursor's character box.
        const QRect caret = characterRect(qsizetype(cursor_ - ring_.base()));
        painter.fillRect(caret.x(), caret.y(), 1, caret.height(), palette().color(QPalette::Text));
    }
}

void ActivityPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the wrap width and the page, so layOut runs at once rather than waiting
    // for the timer.
    if (isVisible())
        layOut();
}

void ActivityPane::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    layOut();
}

qsizetype ActivityPane::cursorPosition() const {
    // A caret left before the ring's front by dropped entries reads as 0.
    return qsizetype(std::max(cursor_, ring_.base()) - ring_.base());
}

qsizetype ActivityPane::anchorPosition() const {
    return qsizetype(std::max(anchor_, ring_.base()) - ring_.base());
}

void ActivityPane::setCursorPosition(qsizetype position) {
    moveCursor(position, false);
}

void ActivityPane::setSelection(qsizetype start, qsizetype end) {
    const qint64 oldAnchor = anchor_;
    const qint64 oldCursor = cursor_;
    // Both ends are clamped to the kept text and stored since the ring began; unlike moveCursor,
    // this does not scroll.
    anchor_ = ring_.base() + std::clamp<qsizetype>(start, 0, ring_.size());
    cursor_ = ring_.base() + std::clamp<qsizetype>(end, 0, ring_.size());
    selectionChanged(oldAnchor, oldCursor);
}

void ActivityPane::selectAll() {
    setSelection(0, ring_.size());
}

QString ActivityPane::selectedText() const {
    return ring_.text(std::min(anchorPosition(), cursorPosition()),
                      std::max(anchorPosition(), cursorPosition()));
}

void ActivityPane::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ActivityPane::moveCursor(qsizetype position, bool extend) {
    const qint64 oldAnchor = anchor_;
    const qint64 oldCursor = cursor_;
    cursor_ = ring_.base() + std::clamp<qsizetype>(position, 0, ring_.size());
    if (!extend)
        anchor_ = cursor_;
    else
        anchor_ = std::max(anchor_, ring_.base());
    scrollTo(cursorPosition());
    selectionChanged(oldAnchor, oldCursor);
}

void ActivityPane::selectionChanged(qint64 oldAnchor, qint64 oldCursor) {
    // Repaints and informs accessibility only on a real change; the flag tells whether the caret
    // itself moved.
    if (oldAnchor == anchor_ && oldCursor == cursor_)
        return;
    viewport()->update();
    ActivityPaneAccessible::selectionMoved(this, oldCursor != cursor_);
}

qint64 ActivityPane::lineOfPosition(qsizetype position) {
    if (measuredCount() == 0)
        return 0;
    // Positions past the measured entries fall into the last measured entry.
    const int index = std::min(ring_.entryAt(position), measuredCount() - 1);
    const QTextLayout& layout = layoutOf(index);
    const int column = int(position - ring_.entryStart(index));
    int row = 0;
    // The row is the last layout line that starts at or before the position's column.
    for (int i = 0; i < layout.lineCount(); ++i)
        if (layout.lineAt(i).textStart() <= column)
            row = i;
    return ring_.entry(index).lineStart - scrollBase_ + row;
}

QRect ActivityPane::characterRect(qsizetype position) {
    position = std::clamp<qsizetype>(position, 0, ring_.size());
    // With nothing measured, the caret sits at the first row.
    if (measuredCount() == 0)
        return QRect(kMargin, kMargin, 1, lineHeight_);
    const int index = std::min(ring_.entryAt(position), measuredCount() - 1);
    const QTextLayout& layout = layoutOf(index);
    const int column = int(position - ring_.entryStart(index));
    const qint64 line = lineOfPosition(position);
    const QTextLine row = layout.lineForTextPosition(column);
    const qreal x = row.isValid() ? row.cursorToX(column) : 0;
    const QFontMetricsF metrics(font());
    // The width is the advance of the character there, or 1 at the end of the text.
    const qreal next =
        column < layout.text().size() ? metrics.horizontalAdvance(layout.text().at(column)) : 1;
    const qint64 y = kMargin + (line - verticalScrollBar()->value()) * lineHeight_;
    // y is clamped to half the int range so lines far off screen cannot overflow the rectangle.
    return QRect(int(std::round(kMargin + x)), int(std::clamp<qint64>(y, INT_MIN / 2, INT_MAX / 2)),
                 std::max(1, int(std::ceil(next))), lineHeight_);
}

qsizetype ActivityPane::positionAt(const QPoint& point) {
    const int offset = point.y() - kMargin;
    // Rows round toward minus infinity, so a point in the top margin is row −1 rather than 0.
    // Offset −1 gives −1 and offset −17 gives −2 with 16-pixel rows.
    const int rows = offset < 0 ? -1 - (-offset - 1) / lineHeight_ : offset / lineHeight_;
    if (totalLines() == 0)
        return 0;
    // Points above or below the text land on its first or last line.
    const qint64 line =
        std::clamp<qint64>(verticalScrollBar()->value() + rows, 0, totalLines() - 1);
    const int index = entryOfLine(line);
    const QTextLayout& layout = layoutOf(index);
    const int row = int(std::min<qint64>(line - (ring_.entry(index).lineStart - scrollBase_),
                                         layout.lineCount() - 1));
    // A negative row, where the layout has no line to land on, gives the entry's start.
    if (row < 0)
        return ring_.entryStart(index);
    const QTextLine at = layout.lineAt(row);
    return ring_.entryStart(index) + at.xToCursor(point.x() - kMargin);
}

void ActivityPane::scrollTo(qsizetype position) {
    const qint64 line = lineOfPosition(position);
    QScrollBar* bar = verticalScrollBar();
    if (line < bar->value())
        bar->setValue(int(line));
    else if (line >= bar->value() + bar->pageStep())
        bar->setValue(int(line - bar->pageStep() + 1));
}

void ActivityPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Shift+click extends the selection from the existing anchor.
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ActivityPane::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    moveCursor(positionAt(event->position().toPoint()), true);
}

void ActivityPane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    event->accept(); // the selection was made while the button was down
}

void ActivityPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The word under the pointer, found within its entry.
    const qsizetype position = positionAt(event->position().toPoint());
    const int index = ring_.entryAt(position);
    const qsizetype start = ring_.entryStart(index);
    const QString& text = ring_.entry(index).text;
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(position - start);
    // At a boundary the word starts here, otherwise at the previous boundary. A −1 from the finder
    // is clamped to the entry start, and a missing next boundary means the entry's end.
    const qsizetype from = words.isAtBoundary() ? position - start : words.toPreviousBoundary();
    words.setPosition(position - start);
    const qsizetype to = words.toNextBoundary();
    setSelection(start + std::max<qsizetype>(0, from), start + (to < 0 ? text.size() : to));
}

void ActivityPane::keyPressEvent(QKeyEvent* event) {
    // Copy and Select All are checked before movement keys; anything unhandled goes to the scroll
    // area.
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    if (moveByKey(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

bool ActivityPane::moveByKey(const QKeyEvent* event) {
    // The caret moves as in every read-only text pane, by the lines shown; Shift extends the
    // selection.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qsizetype here = cursorPosition();
    const QRect box = characterRect(here);
    // Vertical moves go through positionAt from the caret's left edge and row centre, so the
    // column is kept as closely as the new row allows.
    const auto onRow = [&](int rows) {
        return positionAt(QPoint(box.left(), box.center().y() + rows * lineHeight_));
    };
    const int page = std::max(1, verticalScrollBar()->pageStep());
    const auto rowEdge = [&](bool end) {
        const int index = ring_.entryAt(here);
        const QTextLayout& layout = layoutOf(index);
        const QTextLine row = layout.lineForTextPosition(int(here - ring_.entryStart(index)));
        if (!row.isValid())
            return here;
        qsizetype column = row.textStart();
        if (end) {
            column += row.textLength();
            // A wrapped line ends before its break; the entry's last line at its end.
            if (row.lineNumber() + 1 < layout.lineCount())
                --column;
        }
        return ring_.entryStart(index) + column;
    };
    qsizetype target = here;
    switch (event->key()) {
    case Qt::Key_Left:
        // moveCursor clamps, so Left and Right stop at either end of the text.
        target = here - 1;
        break;
    case Qt::Key_Right:
        target = here + 1;
        break;
    case Qt::Key_Up:
        target = onRow(-1);
        break;
    case Qt::Key_Down:
        target = onRow(1);
        break;
    case Qt::Key_PageUp:
        target = onRow(-page);
        break;
    case Qt::Key_PageDown:
        target = onRow(page);
        break;
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End go to the ends of the whole text; without Ctrl they go to the
        // ends of the caret's row.
        target = control ? 0 : rowEdge(false);
        break;
    case Qt::Key_End:
        target = control ? ring_.size() : rowEdge(true);
        break;
    default:
        // Unhandled keys return false so the scroll area can use them.
        return false;
    }
    moveCursor(target, extend);
    return true;
}

void ActivityPane::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyItem = menu.addAction(QStringLiteral("Copy"), this, &ActivityPane::copy);
    copyItem->setShortcut(QKeySequence::Copy);
    // Copy is offered only with a non-empty selection; the shortcuts shown are the ones
    // keyPressEvent handles.
    copyItem->setEnabled(anchor_ != cursor_);
    QAction* all = menu.addAction(QStringLiteral("Select All"), this, &ActivityPane::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void ActivityPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the caret shows
}

void ActivityPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Repaints so the caret disappears.
    viewport()->update();
}
