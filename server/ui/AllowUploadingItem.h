#pragma once

class QAction;
class QMenu;
class ServerEngine;

// Adds the checkable "Allow Uploading" item (mAllowUploading) to a menu. Its check mark shows
// the engine's option: checking it turns the option on (and writes the setting at once), and a
// change of the option moves the check mark.
QAction* addAllowUploadingItem(QMenu* menu, ServerEngine& engine);
