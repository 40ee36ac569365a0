#include "LingeringClose.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

struct LingeringCloses::Closing {
    int descriptor = -1;
    QByteArray unsent;
    qsizetype sentUpTo = 0;
    qint64 started = 0;
    bool shutDown = false;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QSocketNotifier> writable;
};

namespace {
const QString sharedName = QStringLiteral("sharedLingeringCloses");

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
    auto closing = std::make_unique<Closing>();
    Closing* c = closing.get();
    c->descriptor = descriptor;
    c->unsent = std::move(unsent);
    c->started = clock_.elapsed();
    closing_.push_back(std::move(closing));

    auto flush = [c] {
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
        if (c->writable)
            c->writable->setEnabled(false);
        if (!c->shutDown) {
            c->shutDown = true;
            ::shutdown(c->descriptor, SHUT_WR);
        }
        return true;
    };

    c->readable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(c->readable.get(), &QSocketNotifier::activated, this, [this, c] {
        if (!discardIncoming(c->descriptor))
            finish(c);
    });
    if (!flush()) {
        finish(c);
        return;
    }
    if (!c->shutDown) {
        c->writable = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
        connect(c->writable.get(), &QSocketNotifier::activated, this, [this, c, flush] {
            if (!flush())
                finish(c);
        });
    }
    if (!check_.isActive())
        check_.start(std::min(1000, std::max(10, lingerMs_ / 2)));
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
    // The notifiers go before the descriptor, whose number the next connection may get; they may
    // be inside their own signal, so they are deleted from the event loop.
    for (std::unique_ptr<QSocketNotifier>* n : {&owned->readable, &owned->writable}) {
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->disconnect(this);
            n->release()->deleteLater();
        }
    }
    ::close(owned->descriptor);
}
