#pragma once

#include <QString>

#include <optional>

class UserInteraction;

// What "Select the Share folder" does when a button is pressed, without its widgets.
struct ShareFolderDecision {
    bool close = false;               // the dialog closes
    std::optional<QString> confirmed; // the folder the user confirmed, if any
};

namespace ShareFolderChoice {
// "Ok": asks whether to go on with the folder; Yes confirms it and closes, No keeps the
// dialog open.
ShareFolderDecision ok(UserInteraction& interaction, const QString& folder);
// "Cancel": says nothing changes and closes without a folder.
ShareFolderDecision cancel(UserInteraction& interaction);

QString question(const QString& folder);
inline constexpr char NotChanged[] = "The share folder will not be changed.";
} // namespace ShareFolderChoice
