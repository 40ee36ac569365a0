#include "MenuGuard.h"

#include "UserOperation.h"

#include <QString>

void RunMenuItem(UserInteraction& ui, const char* itemName, const std::function<void()>& work) {
    RunUserOperation(
        ui, QStringLiteral("Error in ") + QLatin1String(itemName) + QStringLiteral("_Click"), work);
}
