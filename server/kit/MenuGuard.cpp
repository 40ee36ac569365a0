#include "MenuGuard.h"

#include "UserInteraction.h"

#include <exception>

void RunMenuItem(UserInteraction& ui, const char* itemName, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception&) {
        ui.message(QStringLiteral("Error in ") + QLatin1String(itemName) +
                   QStringLiteral("_Click"));
    }
}
