#pragma once

#include "UserInteraction.h"

#include <cstdio>

// The user-interaction port where there is no screen to show a box on (the programs started with
// QT_QPA_PLATFORM=offscreen or minimal): nothing may wait for an answer nobody can give. Each
// box's text is written to standard error, after the program's name, and the call returns at
// once: a message as if OK were pressed, a question answered No (so nothing is fetched, replaced
// or deleted), an input box as if cancelled. Documents and programs are still handed on to the
// interaction given.
class ScreenlessInteraction : public UserInteraction {
public:
    ScreenlessInteraction(UserInteraction& desktop, QString programName, std::FILE* out = stderr);

    void message(const QString& text, Icon icon = Icon::None, const QString& title = {}) override;
    void notice(const QString& text, Icon icon = Icon::None) override;
    bool askYesNo(const QString& text, const QString& title = {}) override;
    QString inputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {}) override;
    bool openDocument(const QString& pathOrUrl) override;
    bool startProcess(const QString& program, const QStringList& arguments = {}) override;

private:
    void write(const QString& text, const char* answer = nullptr) const;

    UserInteraction& desktop_;
    QString programName_;
    std::FILE* out_;
};
