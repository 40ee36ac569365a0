#pragma once

class AppSettings;
class QAction;
class UserInteraction;

// Settings > "Auto Update" (mAutoUpdate): a check mark showing the stored setting "AU".
// Choosing it moves the mark, says what the new state means and stores it at once; the check
// itself runs at the next start.
void WireAutoUpdateItem(QAction* item, AppSettings& settings, UserInteraction& ui);
