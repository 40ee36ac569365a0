#pragma once

#include "LogSearch.h"

#include <QAbstractScrollArea>
#include <QByteArray>

#include <vector>

// A read-only plain-text pane for a whole log, however large: it keeps the file's bytes once
// (one byte per character) and where each line starts, and draws only the lines in view, so a
// log of a hundred megabytes opens in a moment and costs little more than its own size.
// Positions count the text's characters from 0, line ends included. Lines are not wrapped.
// It reads, selects and copies as every text pane does: caret and selection by mouse and
// keyboard, Ctrl+C and a context menu "Copy", and the text for screen readers through its
// accessible interface (LogTextAccessible).
class LogTextView : public QAbstractScrollArea, public LogPane {
    Q_OBJECT
public:
    explicit LogTextView(QWidget* parent = nullptr);

    void setLogText(QByteArray text);
    qsizetype lineCount() const { return qsizetype(lineStarts_.size()); }
    // The first line in view, counted from 0.
    qsizetype firstVisibleLine() const;
    // The line holding the position, and where a line starts and ends (before its LF or CR LF).
    qsizetype lineOf(qsizetype position) const;
    qsizetype lineStart(qsizetype line) const { return lineStarts_[size_t(line)]; }
    qsizetype lineEnd(qsizetype line) const { return lineStart(line) + lineText(line).size(); }

    QByteArrayView text() const override { return text_; }
    PaneSelection selection() const override;
    void selectMatch(PaneSelection match) override;
    void setSelection(PaneSelection selection);
    QString selectedText() const;
    void copy() const;

    // The caret: the moving end of the selection.
    qsizetype cursorPosition() const { return cursor_; }
    void setCursorPosition(qsizetype position);
    // The character's box in the viewport's coordinates, and the position nearest a point.
    QRect characterRect(qsizetype position) const;
    qsizetype positionAt(const QPoint& point) const;
    void scrollTo(qsizetype position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The line's characters without its end (LF, or CR LF).
    QByteArrayView lineText(qsizetype line) const;
    qreal charWidth() const;
    // Moves the caret, extending the selection or collapsing it onto the caret.
    void moveCursor(qsizetype position, bool extend);
    bool moveByKey(const QKeyEvent* event);
    void selectionChanged(qsizetype oldAnchor, qsizetype oldCursor);
    void updateScrollBars();
    void paintLine(QPainter& painter, qsizetype line, int y);

    QByteArray text_;
    std::vector<qsizetype> lineStarts_{0};
    qsizetype longestLine_ = 0;
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
};
