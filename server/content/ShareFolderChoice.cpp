#include "ShareFolderChoice.h"

#include "UserInteraction.h"

namespace ShareFolderChoice {
QString question(const QString& folder) {
    return QStringLiteral("You have selected ") + folder +
           QStringLiteral(" for the new share folder.  Continue?");
}

ShareFolderDecision ok(UserInteraction& interaction, const QString& folder) {
    if (!interaction.askYesNo(question(folder)))
        return {};
    return {true, folder};
}

ShareFolderDecision cancel(UserInteraction& interaction) {
    interaction.message(QString::fromLatin1(NotChanged));
    return {true, std::nullopt};
}
} // namespace ShareFolderChoice
