#pragma once

class QAction;
class QString;
class UserInteraction;

// Starts the search tool (the program `search` of the installation) as a new process without
// waiting for it. When it is missing or cannot be started, a message says so.
void StartSearchTool(UserInteraction& ui, const QString& program);

// Tools > "Search" (mSearch): choosing it starts the search tool at that path.
void WireSearchItem(QAction* item, UserInteraction& ui, const QString& program);
