#pragma once

#include "core/LogSearch.h"

#include <QAbstractScrollArea>
#include <QByteArray>

#include <vector>

// A read-only plain-text pane for a whole log, however large: it keeps the file's bytes once
// (one byte per character) and where each line starts, and draws only the lines in view, so a
// log of a hundred megabytes opens in a moment and costs little more than its own size.
// Positions count the text's characters from 0, line ends included. Lines are not wrapped.
class LogTextView : public QAbstractScrollArea, public LogPane {
    Q_OBJECT
public:
    explicit LogTextView(QWidget* parent = nullptr);

    void setLogText(QByteArray text);
    qsizetype lineCount() const { return qsizetype(lineStarts_.size()); }
    // The first line in view, counted from 0.
    qsizetype firstVisibleLine() const;

    QByteArrayView text() const override { return text_; }
    PaneSelection selection() const override;
    void selectMatch(PaneSelection match) override;
    void setSelection(PaneSelection selection);
    QString selectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qsizetype lineOf(qsizetype position) const;
    // The line's characters without its end (LF, or CR LF).
    QByteArrayView lineText(qsizetype line) const;
    qsizetype positionAt(const QPoint& point) const;
    void updateScrollBars();
    void scrollTo(qsizetype position);
    void paintLine(QPainter& painter, qsizetype line, int y);

    QByteArray text_;
    std::vector<qsizetype> lineStarts_{0};
    qsizetype longestLine_ = 0;
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
};
