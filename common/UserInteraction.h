#pragma once

#include <QString>
#include <QStringList>

// Every question to the user goes through this port: the windows implement it with message
// and input boxes, tests with a scripted double. Nothing else shows a message box.
//
// Socket event handlers never block: message(), askYesNo() and inputBox() run a nested event
// loop in which the next socket event can start the same handler again, so from there only
// notice() is used.
class UserInteraction {
public:
    enum class Icon { None, Information, Warning, Critical };

    virtual ~UserInteraction() = default;

    // A message with an OK button. An empty title means the program's name.
    virtual void message(const QString& text, Icon icon = Icon::None,
                         const QString& title = {}) = 0;
    // A message with an OK button that is shown without waiting for it. While a notice of the
    // same text is still open, another one is not shown.
    virtual void notice(const QString& text, Icon icon = Icon::None) = 0;
    // A question with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& title = {}) = 0;
    // An input box; Cancel gives an empty answer.
    virtual QString inputBox(const QString& prompt, const QString& title = {},
                             const QString& defaultText = {}) = 0;
    // Hands a document, file or URL to the desktop's default handler.
    virtual bool openDocument(const QString& pathOrUrl) = 0;
    // Starts a program as a new process with a normal, focused window.
    virtual bool startProcess(const QString& program, const QStringList& arguments = {}) = 0;

    // The program is ending: from then on every box returns at once, unanswered, so code that
    // asks again until it gets an answer stops asking and leaves everything as it was. Set once,
    // never cleared.
    bool ending() const { return ending_; }
    void setEnding() { ending_ = true; }

protected:
    // For a double that is reused from one test case to the next.
    void clearEnding() { ending_ = false; }

private:
    bool ending_ = false;
};
