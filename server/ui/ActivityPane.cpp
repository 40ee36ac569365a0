#include "ActivityPane.h"

#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>

namespace {
// New entries are laid out at most this often.
constexpr int kLayoutMs = 100;
} // namespace

ActivityPane::ActivityPane(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("RichTextBox1"));
    setReadOnly(true);
    setToolTip(QStringLiteral("Server Activity"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Nobody undoes the pane; a history of every entry would only grow.
    document()->setUndoRedoEnabled(false);
    layoutTimer_.setSingleShot(true);
    layoutTimer_.setInterval(kLayoutMs);
    connect(&layoutTimer_, &QTimer::timeout, this, &ActivityPane::layOut);
}

void ActivityPane::appendActivity(const QString& text, const QColor& colour) {
    if (text.isEmpty())
        return;
    // The engine ends lines with CR LF (or CR). A break that opens a piece starts a new
    // paragraph; the breaks inside a piece (the lines of a request) are line breaks within it.
    // The text reads the same either way, and every paragraph costs a block of the document.
    QString lines = text;
    if (lines.contains(QLatin1Char('\r'))) {
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    const qsizetype opening = lines.startsWith(QLatin1Char('\n')) ? 1 : 0;
    for (qsizetype at = lines.indexOf(QLatin1Char('\n'), opening); at >= 0;
         at = lines.indexOf(QLatin1Char('\n'), at + 1))
        lines[at] = QChar::LineSeparator;
    if (!editOpen_) {
        editOpen_ = true;
        cursor_ = QTextCursor(document());
        cursor_.beginEditBlock();
        // Only this cursor writes to the pane, so it stays at the end: moving it there once
        // spares laying out the last paragraph for every piece.
        cursor_.setPosition(document()->characterCount() - 1);
        layoutTimer_.start();
    }
    if (!format_.hasProperty(QTextFormat::ForegroundBrush) ||
        colour != format_.foreground().color())
        format_.setForeground(colour);
    cursor_.insertText(lines, format_);
    // While hidden the entries wait for the next layout; they are kept to the limit well before.
    if (document()->blockCount() >= 2 * EntryLimit)
        dropOldest();
}

// Each entry is one paragraph, so a long run keeps a bounded number of them. They are removed
// within the open edit block: removing them through the document's own limit would lay out
// every paragraph on its way out.
void ActivityPane::dropOldest() {
    const int excess = document()->blockCount() - EntryLimit;
    if (excess <= 0)
        return;
    QTextCursor oldest(document());
    oldest.setPosition(document()->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void ActivityPane::scheduleLayout() {
    if (!layoutTimer_.isActive())
        layoutTimer_.start();
}

void ActivityPane::layOut() {
    emit laidOut();
    if (!editOpen_ || !isVisible())
        return; // showEvent lays out what came while hidden
    dropOldest();
    editOpen_ = false;
    cursor_.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ActivityPane::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    layOut();
}
