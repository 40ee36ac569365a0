#pragma once

#include "StartupWindows.h"

class SkinTextures;
class UserInteraction;

// The first-run windows shown without blocking; each call waits, with the event loop running,
// until its window has closed.
class WidgetStartupWindows : public StartupWindows {
public:
    // startFolder: where the share folder dialog opens; the windows wear the program's skins.
    WidgetStartupWindows(UserInteraction& interaction, QString startFolder, SkinTextures& textures);

    bool showLicence(const QString& agreementText) override;
    std::optional<QString> chooseShareFolder() override;

private:
    UserInteraction& interaction_;
    QString startFolder_;
    SkinTextures& textures_;
};
