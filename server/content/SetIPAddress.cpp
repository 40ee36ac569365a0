#include "SetIPAddress.h"

#include "ServerEngine.h"
#include "SiteContent.h"
#include "UserInteraction.h"

#include <optional>

namespace {
// The address typed; nothing when the user keeps the current one or the program is ending (every
// box then returns unanswered at once, so asking again would never stop).
std::optional<QString> askForAddress(UserInteraction& ui) {
    while (!ui.ending()) {
        const QString answer = ui.inputBox(QString::fromLatin1(SetIPTexts::Prompt));
        if (ui.ending())
            break;
        if (!answer.isEmpty())
            return answer;
        if (ui.askYesNo(QString::fromLatin1(SetIPTexts::KeepCurrent)))
            break;
    }
    return std::nullopt;
}
} // namespace

bool SetIPAddress(ServerEngine& engine) {
    UserInteraction& ui = engine.interaction();
    const std::optional<QString> answer = askForAddress(ui);
    if (!answer)
        return false;
    ApplyIPAddress(engine, *answer);
    return true;
}

void ApplyIPAddress(ServerEngine& engine, const QString& address) {
    engine.setLocalIP(address);
    engine.settings().setValue(QStringLiteral("ip"), address);
    SiteContent& site = engine.content();
    site.ResetFilesPage();
    site.UpdateIndexIP();
    site.reloadShareFolder();
    engine.interaction().message(QString::fromLatin1(SetIPTexts::Changed),
                                 UserInteraction::Icon::Information);
}
