#pragma once

#include <QByteArrayView>
#include <QString>

class UserInteraction;

// "Find..." and "Find Next" of the log viewers. The pane's selection is the only search state:
// each search starts one character after the start of the selection and runs to the end of the
// text, without wrapping, so a match at the very first character is never found.

// A selection in the pane's text: start counted from 0, and length, in characters.
struct PaneSelection {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const PaneSelection&, const PaneSelection&) = default;
};

// Where `what` occurs in `text`, ignoring case, at or after selectionStart + 1; -1 when it does
// not, or when `what` is empty. The log is Latin-1 text, so a character outside Latin-1 never
// matches.
qsizetype FindInLogText(QByteArrayView text, const QString& what, qsizetype selectionStart);

// The pane a search works on.
class LogPane {
public:
    virtual ~LogPane() = default;
    virtual QByteArrayView text() const = 0;
    virtual PaneSelection selection() const = 0;
    // Gives the pane the focus and selects the match.
    virtual void selectMatch(PaneSelection match) = 0;
};

// "Find...": asks for the text and selects its next occurrence, or says "String not found.".
// An empty answer (or Cancel) does nothing.
void FindInLog(LogPane& pane, UserInteraction& ui);
// "Find Next": the selected text, searched for again. Nothing selected does nothing.
void FindNextInLog(LogPane& pane, UserInteraction& ui);
