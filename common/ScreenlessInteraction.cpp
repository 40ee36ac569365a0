#include "ScreenlessInteraction.h"

ScreenlessInteraction::ScreenlessInteraction(UserInteraction& desktop, QString programName,
                                             std::FILE* out)
    : desktop_(desktop), programName_(std::move(programName)), out_(out) {}

void ScreenlessInteraction::write(const QString& text, const char* answer) const {
    QString line = programName_ + QStringLiteral(": ") + text;
    if (answer)
        line += QStringLiteral(" [") + QLatin1String(answer) +
                QStringLiteral(": there is no screen to ask on]");
    line += QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), out_);
    std::fflush(out_);
}

void ScreenlessInteraction::message(const QString& text, Icon, const QString&) {
    write(text);
}

void ScreenlessInteraction::notice(const QString& text, Icon) {
    write(text);
}

bool ScreenlessInteraction::askYesNo(const QString& text, const QString&) {
    write(text, "answered No");
    return false;
}

QString ScreenlessInteraction::inputBox(const QString& prompt, const QString&, const QString&) {
    write(prompt, "left empty");
    return {};
}

bool ScreenlessInteraction::openDocument(const QString& pathOrUrl) {
    return desktop_.openDocument(pathOrUrl);
}

bool ScreenlessInteraction::startProcess(const QString& program, const QStringList& arguments) {
    return desktop_.startProcess(program, arguments);
}
