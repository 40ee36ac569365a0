#pragma once

#include "UserInteraction.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// The user-interaction double: answers come from queues, every text shown is recorded. A call
// with no queued answer is recorded as unexpected and answered No / empty; after many such calls
// it throws, so a loop that keeps asking cannot hang a test.
class ScriptedInteraction : public UserInteraction {
public:
    struct Shown {
        QString kind; // "message", "notice", "question", "input", "open", "process"
        QString text;
        Icon icon = Icon::None;
    };

    void queueYesNo(bool yes) { yesNo_.enqueue(yes); }
    void queueInput(const QString& answer) { inputs_.enqueue(answer); }
    // Runs when the next message box is shown (e.g. to look at the state while it is open).
    void onNextMessage(std::function<void(const QString&)> hook) { messageHooks_.enqueue(hook); }

    const QList<Shown>& shown() const { return shown_; }
    // The texts of every message box, in order.
    QStringList messages() const;
    QStringList texts(const QString& kind) const;
    int unexpectedCalls() const { return unexpected_; }
    bool answersLeft() const { return !yesNo_.isEmpty() || !inputs_.isEmpty(); }
    void clear();

    bool openResult = true;
    bool processResult = true;

    void message(const QString& text, Icon icon = Icon::None, const QString& title = {}) override;
    void notice(const QString& text, Icon icon = Icon::None) override;
    bool askYesNo(const QString& text, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {}) override;
    bool openDocument(const QString& pathOrUrl) override;
    bool startProcess(const QString& program, const QStringList& arguments = {}) override;

private:
    void unexpected();

    QQueue<bool> yesNo_;
    QQueue<QString> inputs_;
    QQueue<std::function<void(const QString&)>> messageHooks_;
    QList<Shown> shown_;
    int unexpected_ = 0;
};
