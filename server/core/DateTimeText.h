#pragma once

#include <QDateTime>
#include <QString>

// The date and time text of the activity pane and both logs: the short date, a blank and the
// long time ("12/24/2026 3:07:09 PM"); the time is left out when it is exactly midnight. The
// form is fixed, so the logs read the same whatever the desktop's regional settings.
QString DateTimeText(const QDateTime& when);
QString DateTimeText();
