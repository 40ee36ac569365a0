#include "SetIPAddress.h"

#include "AppSettings.h"
#include "ShareLocation.h"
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

bool SetIPAddress(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                  SiteContent& site) {
    const std::optional<QString> answer = askForAddress(ui);
    if (!answer)
        return false;
    ApplyIPAddress(ui, share, settings, site, *answer);
    return true;
}

void ApplyIPAddress(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                    SiteContent& site, const QString& address) {
    share.setLocalIP(address);
    settings.setValue(QStringLiteral("ip"), address);
    site.ResetFilesPage();
    site.UpdateIndexIP();
    site.reloadShareFolder();
    ui.message(QString::fromLatin1(SetIPTexts::Changed), UserInteraction::Icon::Information);
}
