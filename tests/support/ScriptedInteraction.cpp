#include "ScriptedInteraction.h"

#include <stdexcept>

namespace {
constexpr int kMaxUnexpected = 50;

void runNext(QQueue<ScriptedInteraction::Hook>& hooks, const QString& text) {
    if (!hooks.isEmpty())
        hooks.dequeue()(text);
}
} // namespace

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
    questionHooks_.clear();
    inputHooks_.clear();
    unexpected_ = 0;
    clearEnding();
}

void ScriptedInteraction::unexpected() {
    if (++unexpected_ > kMaxUnexpected)
        throw std::runtime_error("scripted interaction ran out of answers");
}

void ScriptedInteraction::message(const QString& text, Icon icon, const QString&) {
    shown_.append({QStringLiteral("message"), text, icon});
    runNext(messageHooks_, text);
}

void ScriptedInteraction::notice(const QString& text, Icon icon) {
    shown_.append({QStringLiteral("notice"), text, icon});
}

bool ScriptedInteraction::askYesNo(const QString& text, const QString&) {
    shown_.append({QStringLiteral("question"), text, Icon::None});
    runNext(questionHooks_, text);
    if (yesNo_.isEmpty()) {
        unexpected();
        return false;
    }
    return yesNo_.dequeue();
}

QString ScriptedInteraction::inputBox(const QString& prompt, const QString&, const QString&) {
    shown_.append({QStringLiteral("input"), prompt, Icon::None});
    runNext(inputHooks_, prompt);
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
