#include "SetIPAddress.h"

#include "SiteContent.h"
#include "UserInteraction.h"
#include "core/ServerEngine.h"

bool SetIPAddress(ServerEngine& engine) {
    UserInteraction& ui = engine.interaction();
    QString answer;
    for (;;) {
        answer = ui.inputBox(QString::fromLatin1(SetIPTexts::Prompt));
        if (!answer.isEmpty())
            break;
        if (ui.askYesNo(QString::fromLatin1(SetIPTexts::KeepCurrent)))
            return false;
    }
    engine.setLocalIP(answer);
    engine.settings().setValue(QStringLiteral("ip"), answer);
    SiteContent& site = engine.content();
    site.ResetFilesPage();
    site.UpdateIndexIP();
    site.ReloadShareFolder();
    ui.message(QString::fromLatin1(SetIPTexts::Changed), UserInteraction::Icon::Information);
    return true;
}
