#pragma once

#include "ActivityRing.h"
#include "ActivitySink.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <array>
#include <memory>
#include <unordered_map>

class QTextLayout;

// The "Server Activity" pane of the main window. Entries are kept in a bounded ring of
// coloured text and only the lines in view are drawn, so an entry costs the layout of that one
// entry, never of the whole text. New entries show at most once per frame (none while the pane
// is hidden); the pane follows the newest entry unless the user scrolled up. Long lines wrap
// to the width. It selects and copies as every read-only text pane does (mouse, keyboard,
// Ctrl+C, a context menu) and tells its text to screen readers (ActivityPaneAccessible).
class ActivityPane : public QAbstractScrollArea, public ActivitySink {
    Q_OBJECT
public:
    // Entries the pane keeps; older ones are dropped (the server log keeps them all).
    static constexpr int EntryLimit = 10000;

    explicit ActivityPane(QWidget* parent = nullptr);
    ~ActivityPane() override;

    // Each piece goes at the end, in its colour.
    void appendActivity(const QString& text, ActivityColour colour) override;
    // The colour the pane draws text of that activity colour in.
    static QColor colourOf(ActivityColour colour) { return QColor::fromRgba(QRgb(colour)); }

    // Asks for a layout pass soon (laidOut follows), e.g. for counters measured with the pane.
    void scheduleLayout();

    // What the pane holds: entries joined by line ends. Positions count its characters.
    const ActivityRing& entries() const { return ring_; }
    QString toPlainText() const { return ring_.plainText(); }
    QColor colourAt(qsizetype position) const { return ring_.colourAt(position); }

    // The selection runs from the anchor to the caret.
    qsizetype cursorPosition() const;
    qsizetype anchorPosition() const;
    void setCursorPosition(qsizetype position);
    void setSelection(qsizetype start, qsizetype end);
    QString selectedText() const;
    void copy() const;
    void selectAll();
    // The character's box in the viewport's coordinates, and the position nearest a point.
    QRect characterRect(qsizetype position);
    qsizetype positionAt(const QPoint& point);
    void scrollTo(qsizetype position);

signals:
    // A layout pass ran (also while hidden, when the entries themselves wait).
    void laidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void layOut();
    int textWidth() const;
    void measureFrom(int index);
    int measuredCount() const;
    int plainLineCount(const QString& text);
    void updateScrollBar();
    qint64 totalLines() const;
    // The entry holding a visual line counted from the oldest entry's first line.
    int entryOfLine(qint64 line) const;
    qint64 lineOfPosition(qsizetype position);
    QTextLayout& layoutOf(int index);
    void moveCursor(qsizetype position, bool extend);
    bool moveByKey(const QKeyEvent* event);
    void selectionChanged(qint64 oldAnchor, qint64 oldCursor);

    ActivityRing ring_{EntryLimit};
    QTimer frameTimer_;
    // Entries from this serial on are not measured yet (nor drawn).
    qint64 measuredTo_ = 0;
    int measuredWidth_ = -1;
    int lineHeight_ = 1;
    // The first line the scroll bar counts from, since the ring began.
    qint64 scrollBase_ = 0;
    // Positions since the ring began, so that entries dropped at the front move nothing.
    qint64 anchor_ = 0;
    qint64 cursor_ = 0;
    qint64 toldEnd_ = 0; // where the text ended when screen readers were last told
    // Advances of the ASCII characters in the pane's font (empty: not measured yet).
    std::array<qreal, 128> advances_{};
    QFont advancesFont_;
    // Layouts of the entries last drawn, by serial; dropped when the width changes.
    std::unordered_map<qint64, std::unique_ptr<QTextLayout>> layouts_;
};
