#pragma once

#include <initializer_list>

class QAction;
class QMenu;

// The first of the named items present in the menu (nullptr when none is), to insert before it:
// each installer keeps the menu's order whatever order the installers run in.
QAction* firstPresent(QMenu* menu, std::initializer_list<const char*> names);
