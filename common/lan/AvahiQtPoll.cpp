#include "AvahiQtPoll.h"

#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <climits>

// The two structs Avahi knows only by name; they live as long as Avahi holds them, and the
// Qt objects behind them are children of the adapter, released with it at the latest.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted{};
    AvahiWatchEvent happened{};
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* reading = nullptr;
    QSocketNotifier* writing = nullptr;
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    QTimer* timer = nullptr;
};

namespace {
AvahiQtPoll* adapterOf(const AvahiPoll* api) {
    return static_cast<AvahiQtPoll*>(api->userdata);
}

void enableNotifiers(AvahiWatch* watch) {
    watch->reading->setEnabled(watch->wanted &
                               (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP));
    watch->writing->setEnabled(watch->wanted & AVAHI_WATCH_OUT);
}

// A notifier fired: what the descriptor has now, asked without waiting, goes to Avahi. The
// callback may free the watch, so nothing of it is touched afterwards.
void dispatch(AvahiWatch* watch) {
    pollfd ready{watch->fd, short(watch->wanted), 0};
    if (::poll(&ready, 1, 0) <= 0 || ready.revents == 0)
        return;
    watch->happened = AvahiWatchEvent(ready.revents);
    watch->callback(watch, watch->fd, watch->happened, watch->userdata);
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event,
                     AvahiWatchCallback callback, void* userdata) {
    AvahiQtPoll* adapter = adapterOf(api);
    auto* watch = new AvahiWatch;
    watch->fd = fd;
    watch->wanted = event;
    watch->callback = callback;
    watch->userdata = userdata;
    watch->reading = new QSocketNotifier(fd, QSocketNotifier::Read, adapter);
    watch->writing = new QSocketNotifier(fd, QSocketNotifier::Write, adapter);
    for (QSocketNotifier* notifier : {watch->reading, watch->writing})
        QObject::connect(notifier, &QSocketNotifier::activated, adapter,
                         [watch] { dispatch(watch); });
    enableNotifiers(watch);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent event) {
    watch->wanted = event;
    enableNotifiers(watch);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) {
    return watch->happened;
}

void watchFree(AvahiWatch* watch) {
    // Possibly from inside the notifier's own signal: it goes once the event loop is back.
    for (QSocketNotifier* notifier : {watch->reading, watch->writing}) {
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        notifier->deleteLater();
    }
    delete watch;
}

// Milliseconds from now until the absolute time Avahi gives (0 when it has passed).
int millisecondsUntil(const timeval& when) {
    timeval now{};
    gettimeofday(&now, nullptr);
    const long long micros =
        (long long)(when.tv_sec - now.tv_sec) * 1000000LL + (when.tv_usec - now.tv_usec);
    if (micros <= 0)
        return 0;
    return int(std::min<long long>((micros + 999) / 1000, INT_MAX));
}

void timeoutUpdate(AvahiTimeout* timeout, const timeval* when) {
    if (!when) {
        timeout->timer->stop();
        return;
    }
    timeout->timer->start(millisecondsUntil(*when));
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
    AvahiQtPoll* adapter = adapterOf(api);
    auto* timeout = new AvahiTimeout;
    timeout->callback = callback;
    timeout->userdata = userdata;
    timeout->timer = new QTimer(adapter);
    timeout->timer->setSingleShot(true);
    timeout->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timeout->timer, &QTimer::timeout, adapter,
                     [timeout] { timeout->callback(timeout, timeout->userdata); });
    timeoutUpdate(timeout, when);
    return timeout;
}

void timeoutFree(AvahiTimeout* timeout) {
    timeout->timer->stop();
    QObject::disconnect(timeout->timer, nullptr, nullptr, nullptr);
    timeout->timer->deleteLater();
    delete timeout;
}
} // namespace

AvahiQtPoll::AvahiQtPoll(QObject* parent) : QObject(parent) {
    api_.userdata = this;
    api_.watch_new = watchNew;
    api_.watch_update = watchUpdate;
    api_.watch_get_events = watchGetEvents;
    api_.watch_free = watchFree;
    api_.timeout_new = timeoutNew;
    api_.timeout_update = timeoutUpdate;
    api_.timeout_free = timeoutFree;
}

AvahiQtPoll::~AvahiQtPoll() = default;
