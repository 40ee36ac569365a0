#include "PlainTextActivityPane.h"

#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>

PlainTextActivityPane::PlainTextActivityPane(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    document()->setUndoRedoEnabled(false);
    layoutTimer_.setSingleShot(true);
    layoutTimer_.setInterval(100);
    QObject::connect(&layoutTimer_, &QTimer::timeout, this, [this] { layOut(); });
}

void PlainTextActivityPane::appendActivity(const QString& text, ActivityColour activityColour) {
    const QColor colour = QColor::fromRgba(QRgb(activityColour));
    if (text.isEmpty())
        return;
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
        cursor_.setPosition(document()->characterCount() - 1);
        layoutTimer_.start();
    }
    if (!format_.hasProperty(QTextFormat::ForegroundBrush) ||
        colour != format_.foreground().color())
        format_.setForeground(colour);
    cursor_.insertText(lines, format_);
    if (document()->blockCount() >= 2 * EntryLimit)
        dropOldest();
}

void PlainTextActivityPane::dropOldest() {
    const int excess = document()->blockCount() - EntryLimit;
    if (excess <= 0)
        return;
    QTextCursor oldest(document());
    oldest.setPosition(document()->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}

void PlainTextActivityPane::layOut() {
    ++passes_;
    if (!editOpen_ || !isVisible())
        return;
    dropOldest();
    editOpen_ = false;
    cursor_.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void PlainTextActivityPane::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    layOut();
}
