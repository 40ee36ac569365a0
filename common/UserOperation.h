#pragma once

#include <QString>

#include <functional>

class UserInteraction;

// Error boundary of a user's operation: a menu item's or a button's whole work runs inside it.
// Code below it throws (std::exception) when the operation has to be given up; this is the one
// place that catches it. `cleanUp` (when given) runs first, then the operation's fixed failure
// text is shown, and the program goes on. False when the operation was given up.
//
//   RunUserOperation(ui, QStringLiteral("There was an error sending file(s)."), [&] { ... });
bool RunUserOperation(UserInteraction& ui, const QString& failureText,
                      const std::function<void()>& work, const std::function<void()>& cleanUp = {});
