#pragma once

class QAction;
class QMenu;
class QString;
class UserInteraction;

// Starts the search tool, the program `search` beside the server's own executable, as a new
// process without waiting for it. When it is missing or cannot be started, a message says so.
void StartSearchTool(UserInteraction& ui, const QString& programFolder);

// Adds "Search" (mSearch) to a menu; choosing it starts the search tool.
QAction* addSearchItem(QMenu* menu, UserInteraction& ui, const QString& programFolder);
