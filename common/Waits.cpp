#include "Waits.h"

#include <QEventLoop>
#include <QTimer>

void WaitMilliseconds(int milliseconds) {
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    // A coarse timer may end a wait 5% early; a wait lasts at least its time.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void LetEventsRun() {
    // Short enough that a poll sees a new state at once, long enough not to spin.
    constexpr int kPollMs = 10;
    WaitMilliseconds(kPollMs);
}

void WaitSeconds(int seconds) {
    WaitMilliseconds(seconds * 1000);
}
