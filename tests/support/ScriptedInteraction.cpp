#include "ScriptedInteraction.h"

#include <stdexcept>

namespace {
constexpr int kMaxUnexpected = 50;
}

QStringList ScriptedInteraction::messages() const {
    return texts(QStringLiteral("message"));
}

QStringList ScriptedInteraction::texts(const QString& kind) const {
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == kind)
            out << s.text;
    return out;
}

void ScriptedInteraction::clear() {
    shown_.clear();
    yesNo_.clear();
    inputs_.clear();
    messageHooks_.clear();
    unexpected_ = 0;
}

void ScriptedInteraction::unexpected() {
    if (++unexpected_ > kMaxUnexpected)
        throw std::runtime_error("scripted interaction ran out of answers");
}

void ScriptedInteraction::message(const QString& text, Icon icon, const QString&) {
    shown_.append({QStringLiteral("message"), text, icon});
    if (!messageHooks_.isEmpty())
        messageHooks_.dequeue()(text);
}

void ScriptedInteraction::notice(const QString& text, Icon icon) {
    shown_.append({QStringLiteral("notice"), text, icon});
}

bool ScriptedInteraction::askYesNo(const QString& text, const QString&) {
    shown_.append({QStringLiteral("question"), text, Icon::None});
    if (yesNo_.isEmpty()) {
        unexpected();
        return false;
    }
    return yesNo_.dequeue();
}

QString ScriptedInteraction::inputBox(const QString& prompt, const QString&, const QString&) {
    shown_.append({QStringLiteral("input"), prompt, Icon::None});
    if (inputs_.isEmpty()) {
        unexpected();
        return {};
    }
    return inputs_.dequeue();
}

bool ScriptedInteraction::openDocument(const QString& pathOrUrl) {
    shown_.append({QStringLiteral("open"), pathOrUrl, Icon::None});
    return openResult;
}

bool ScriptedInteraction::startProcess(const QString& program, const QStringList& arguments) {
    shown_.append({QStringLiteral("process"),
                   (QStringList{program} + arguments).join(QLatin1Char(' ')), Icon::None});
    return processResult;
}
