#include "Waits.h"

#include "EventSocket.h"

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

bool ConnectDeadline::operator()(EventSocket& socket) {
    if (!armed_) {
        armed_ = true;
        started_.start();
        return false;
    }
    if (started_.elapsed() <= qint64(seconds_) * 1000)
        return false;
    armed_ = false;
    socket.close();
    return true;
}

ConnectDeadline& serverConnectDeadline() {
    static ConnectDeadline deadline(5);
    return deadline;
}
