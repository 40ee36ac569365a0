#pragma once

class QAction;
class QMenu;
class ServerEngine;

// Adds the checkable "Auto Update" item (mAutoUpdate) to a menu, its check mark showing the
// stored setting "AU". Choosing it moves the mark, says what the new state means and stores it
// at once; the check itself runs at the next start.
QAction* addAutoUpdateItem(QMenu* menu, ServerEngine& engine);
