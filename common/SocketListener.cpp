#include "SocketListener.h"

#include "ConnectionDeadlines.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Connections taken in one turn of the event loop, so a flood of them leaves room for the rest.
constexpr int kAcceptsPerTurn = 64;

QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}
} // namespace

SocketListener::SocketListener(QObject* parent) : QObject(parent) {
    resume_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, [this] {
        if (notifier_)
            notifier_->setEnabled(true);
    });
}

SocketListener::~SocketListener() {
    close();
}

void SocketListener::close() {
    resume_.stop();
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->disconnect(this);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

bool SocketListener::listen(quint16 port) {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool v6 = fd >= 0;
    if (!v6)
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        errorString_ = systemError(errno);
        return false;
    }
    const int on = 1;
    const int off = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound;
    if (v6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) {
        errorString_ = systemError(errno);
        ::close(fd);
        return false;
    }
    descriptor_ = fd;
    errorString_.clear();
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SocketListener::acceptPending);
    return true;
}

quint16 SocketListener::port() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (descriptor_ < 0 ||
        ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

void SocketListener::acceptPending() {
    QPointer<SocketListener> self(this);
    for (int turn = 0; turn < kAcceptsPerTurn && self && descriptor_ >= 0; ++turn) {
        const int fd = ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            emit incoming(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The connection waits in the backlog until a descriptor is free again.
            if (notifier_)
                notifier_->setEnabled(false);
            resume_.start(ConnectionDeadlines{}.acceptPauseMs);
        }
        return;
    }
}
