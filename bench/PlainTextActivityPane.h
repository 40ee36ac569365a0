#pragma once

#include "ActivitySink.h"

#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

// The activity pane as it was before the ring: every entry a paragraph of one text document,
// laid out by a 100 ms timer. Kept here only as the benchmark's reference.
class PlainTextActivityPane : public QPlainTextEdit, public ActivitySink {
public:
    static constexpr int EntryLimit = 10000;

    explicit PlainTextActivityPane(QWidget* parent = nullptr);
    void appendActivity(const QString& text, ActivityColour activityColour) override;
    int layoutPasses() const { return passes_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void layOut();
    void dropOldest();

    QTextCursor cursor_;
    bool editOpen_ = false;
    QTimer layoutTimer_;
    QTextCharFormat format_;
    int passes_ = 0;
};
