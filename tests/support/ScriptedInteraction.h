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
    // Run while the next box of their kind is open, before it answers (e.g. to look at the
    // state then, or to end the program meanwhile).
    using Hook = std::function<void(const QString&)>;
    void onNextMessage(Hook hook) { messageHooks_.enqueue(std::move(hook)); }
    void onNextQuestion(Hook hook) { questionHooks_.enqueue(std::move(hook)); }
    void onNextInput(Hook hook) { inputHooks_.enqueue(std::move(hook)); }

    const QList<Shown>& shown() const { return shown_; }
    // The texts of every message box, in order.
    QStringList messages() const;
    QStringList texts(const QString& kind) const;
    int unexpectedCalls() const { return unexpected_; }
    bool answersLeft() const { return !yesNo_.isEmpty() || !inputs_.isEmpty(); }
    // Forgets everything shown, queued and hooked, and that the program was ending.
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
    QQueue<Hook> messageHooks_;
    QQueue<Hook> questionHooks_;
    QQueue<Hook> inputHooks_;
    QList<Shown> shown_;
    int unexpected_ = 0;
};
