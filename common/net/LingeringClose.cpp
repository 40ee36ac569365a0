#include "LingeringClose.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

// A record is made once and reused by later closes, so that a close costs no objects made or
// deleted.
struct LingeringCloses::Closing {
    int descriptor = -1;
    QByteArray unsent;
    qsizetype sentUpTo = 0;
    qint64 started = 0;
    bool shutDown = false;
};

namespace {
const QString sharedName = QStringLiteral("sharedLingeringCloses");

// Readiness reports taken from the watch set in one call.
constexpr int kEventsPerCall = 64;

// False when the connection is gone (or the peer has closed): nothing more to wait for.
bool discardIncoming(int descriptor) {
    char buffer[16384];
    for (int turn = 0; turn < 64; ++turn) {
        const ssize_t n = ::recv(descriptor, buffer, sizeof buffer, 0);
        if (n > 0)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
    return true;
}
} // namespace

LingeringCloses::LingeringCloses(QObject* parent) : QObject(parent) {
    clock_.start();
    connect(&check_, &QTimer::timeout, this, &LingeringCloses::check);
}

LingeringCloses::~LingeringCloses() {
    while (!closing_.empty())
        finish(closing_.front().get());
    delete watchNotifier_;
    if (watchSet_ >= 0)
        ::close(watchSet_);
}

void LingeringCloses::setLimits(int lingerMs, int maxLingering) {
    lingerMs_ = lingerMs;
    maxLingering_ = std::max(1, maxLingering);
}

LingeringCloses* LingeringCloses::shared() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* found = app->findChild<LingeringCloses*>(sharedName, Qt::FindDirectChildrenOnly);
    if (!found) {
        found = new LingeringCloses(app);
        found->setObjectName(sharedName);
    }
    return found;
}

// The closing connections are watched in a set of their own, which the event loop sees as one
// descriptor: a close then adds no watch of its own to the loop's, which it scans on every turn.
bool LingeringCloses::openWatchSet() {
    if (watchSet_ >= 0)
        return true;
    watchSet_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (watchSet_ < 0)
        return false;
    watchNotifier_ = new QSocketNotifier(watchSet_, QSocketNotifier::Read);
    connect(watchNotifier_, &QSocketNotifier::activated, this, &LingeringCloses::onReady);
    return true;
}

bool LingeringCloses::watch(Closing* c, int operation) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | (c->shutDown ? 0u : unsigned(EPOLLOUT));
    event.data.fd = c->descriptor;
    return ::epoll_ctl(watchSet_, operation, c->descriptor, &event) == 0;
}

void LingeringCloses::close(int descriptor, QByteArray unsent) {
    if (descriptor < 0)
        return;
    while (int(closing_.size()) >= maxLingering_) {
        // The oldest goes first: abort it, a reset is all it gets.
        Closing* oldest = closing_.front().get();
        const linger abortive{1, 0};
        ::setsockopt(oldest->descriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        finish(oldest);
    }
    std::unique_ptr<Closing> closing;
    if (spare_.empty()) {
        closing = std::make_unique<Closing>();
    } else {
        closing = std::move(spare_.back());
        spare_.pop_back();
    }
    Closing* c = closing.get();
    c->descriptor = descriptor;
    c->unsent = std::move(unsent);
    c->sentUpTo = 0;
    c->shutDown = false;
    c->started = clock_.elapsed();
    closing_.push_back(std::move(closing));

    if (!flush(c) || !openWatchSet() || !watch(c, EPOLL_CTL_ADD)) {
        finish(c);
        return;
    }
    if (!check_.isActive())
        check_.start(std::min(1000, std::max(10, lingerMs_ / 2)));
}

bool LingeringCloses::flush(Closing* c) {
    while (c->sentUpTo < c->unsent.size()) {
        const ssize_t n =
            ::send(c->descriptor, c->unsent.constData() + c->sentUpTo,
                   size_t(c->unsent.size() - c->sentUpTo), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c->sentUpTo += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true; // the rest goes when the socket can take it
        } else {
            return false;
        }
    }
    if (!c->shutDown) {
        c->shutDown = true;
        c->unsent.clear();
        ::shutdown(c->descriptor, SHUT_WR);
    }
    return true;
}

LingeringCloses::Closing* LingeringCloses::find(int descriptor) const {
    for (const std::unique_ptr<Closing>& c : closing_) {
        if (c->descriptor == descriptor)
            return c.get();
    }
    return nullptr;
}

void LingeringCloses::onReady() {
    epoll_event events[kEventsPerCall];
    const int count = ::epoll_wait(watchSet_, events, kEventsPerCall, 0);
    for (int i = 0; i < count; ++i) {
        // A record finished earlier in this turn is no longer found: its descriptor is closed.
        Closing* c = find(events[i].data.fd);
        if (!c)
            continue;
        if ((events[i].events & EPOLLOUT) && !c->shutDown) {
            if (!flush(c)) {
                finish(c);
                continue;
            }
            if (c->shutDown)
                watch(c, EPOLL_CTL_MOD); // nothing left to send: only the peer's end is awaited
        }
        if ((events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) &&
            !discardIncoming(c->descriptor))
            finish(c);
    }
}

void LingeringCloses::check() {
    const qint64 now = clock_.elapsed();
    while (!closing_.empty() && now - closing_.front()->started >= lingerMs_)
        finish(closing_.front().get());
    if (closing_.empty())
        check_.stop();
}

void LingeringCloses::finish(Closing* closing) {
    const auto it = std::find_if(closing_.begin(), closing_.end(),
                                 [closing](const auto& c) { return c.get() == closing; });
    if (it == closing_.end())
        return;
    std::unique_ptr<Closing> owned = std::move(*it);
    closing_.erase(it);
    // Closing the descriptor also takes it out of the watch set.
    ::close(owned->descriptor);
    owned->descriptor = -1;
    owned->unsent.clear();
    spare_.push_back(std::move(owned));
}
