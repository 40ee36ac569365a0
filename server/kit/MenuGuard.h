#pragma once

// A menu item's work runs inside this guard, the error boundary of a user's operation
// (UserOperation.h): any failure is shown as one fixed message naming the item, and the program
// goes on.

#include <functional>

class UserInteraction;

void RunMenuItem(UserInteraction& ui, const char* itemName, const std::function<void()>& work);
