#pragma once

#include "ActivitySink.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

// The "Server Activity" pane of the main window. Entries go in at once; laying them out waits
// for a short timer (and, while the window is hidden, until it is shown), so a burst of
// connections costs one layout.
class ActivityPane : public QPlainTextEdit, public ActivitySink {
    Q_OBJECT
public:
    // Entries the pane keeps; older ones are dropped (the server log keeps them all).
    static constexpr int EntryLimit = 10000;

    explicit ActivityPane(QWidget* parent = nullptr);

    // Each piece goes at the end, in its colour.
    void appendActivity(const QString& text, const QColor& colour) override;

    // Asks for a layout pass soon (laidOut follows), e.g. for counters measured with the pane.
    void scheduleLayout();

signals:
    // A layout pass ran (also while hidden, when the entries themselves wait).
    void laidOut();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void layOut();
    void dropOldest();

    QTextCursor cursor_; // open edit block of the entries not yet laid out
    bool editOpen_ = false;
    QTimer layoutTimer_;
    QTextCharFormat format_; // of the last piece
};
