#include "UserOperation.h"

#include "UserInteraction.h"

#include <exception>

bool RunUserOperation(UserInteraction& ui, const QString& failureText,
                      const std::function<void()>& work, const std::function<void()>& cleanUp) {
    try {
        work();
        return true;
    } catch (const std::exception&) {
        if (cleanUp)
            cleanUp();
        ui.message(failureText);
        return false;
    }
}
