#pragma once

#include <QString>

#include <optional>

// The windows the load sequence waits for at the first run. The widget implementation shows
// them without blocking and waits with the event loop running; tests script them.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;
    // Shows the licence agreement with the text of eula.txt; false when it was declined.
    virtual bool showLicence(const QString& agreementText) = 0;
    // Shows "Select the Share folder"; the confirmed folder, or nothing when cancelled.
    virtual std::optional<QString> chooseShareFolder() = 0;
};
