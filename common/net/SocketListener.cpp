#include "SocketListener.h"

#include "ConnectionLimits.h"

#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Connections taken in one turn of the event loop, so a flood of them leaves room for the rest.
constexpr int kAcceptsPerTurn = 64;

QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// The process's limit of open descriptors, as the next one opened sees it.
int descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > rlim_t(INT_MAX))
        return INT_MAX;
    return int(limit.rlim_cur);
}

int openSpare() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}
} // namespace

int SocketListener::reservedDescriptors(int limit) {
    return std::clamp(limit / 8, 16, 64);
}

SocketListener::SocketListener(QObject* parent) : QObject(parent) {
    resume_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, [this] {
        if (spare_ < 0 && descriptor_ >= 0)
            spare_ = openSpare(); // lost when something took it while it was given up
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
    if (spare_ >= 0)
        ::close(spare_);
    spare_ = -1;
}

bool SocketListener::listen(const QHostAddress& address, quint16 port) {
    const bool everyAddress = address == QHostAddress::Any;
    // Every address is one IPv6 socket that takes IPv4 too, or IPv4 alone without IPv6.
    bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol || everyAddress;
    int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && everyAddress) {
        v6 = false;
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd < 0) {
        errorString_ = systemError(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound;
    if (v6) {
        const int v6Only = everyAddress ? 0 : 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof v6Only);
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        if (everyAddress) {
            local.sin6_addr = in6addr_any;
        } else {
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&local.sin6_addr, &bytes, sizeof bytes);
        }
        local.sin6_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    } else {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = everyAddress ? htonl(INADDR_ANY) : htonl(address.toIPv4Address());
        local.sin_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) {
        errorString_ = systemError(errno);
        ::close(fd);
        return false;
    }
    descriptor_ = fd;
    const int limit = descriptorLimit();
    ceiling_ = limit == INT_MAX ? INT_MAX : limit - reservedDescriptors(limit);
    spare_ = openSpare();
    errorString_.clear();
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SocketListener::acceptPending);
    // Switched on here, with descriptors to spare: in a checked build the first call on an
    // object of a type needs a pipe, which the pause at the limit could not have.
    notifier_->setEnabled(true);
    resume_.stop();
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
        socklen_t length = sizeof peer_;
        const int fd = ::accept4(descriptor_, reinterpret_cast<sockaddr*>(&peer_), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0 && fd >= ceiling_) {
            // Descriptors are handed out lowest first: this one is among the last few.
            ::close(fd);
            refusePending(kAcceptsPerTurn - turn - 1);
            return;
        }
        if (fd >= 0) {
            emit incoming(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE) {
            // Something else took the last descriptors: this connection is refused too.
            if (refuseWithSpare())
                refusePending(kAcceptsPerTurn - turn - 1);
            else
                pause();
        } else if (errno == ENOBUFS || errno == ENOMEM) {
            pause(); // the connection waits in the backlog until the system recovers
        }
        return;
    }
}

void SocketListener::refusePending(int turnsLeft) {
    for (int turn = 0; turn < turnsLeft; ++turn) {
        const int fd = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if ((errno == EMFILE || errno == ENFILE) && refuseWithSpare())
            continue;
        break;
    }
    pause();
}

bool SocketListener::refuseWithSpare() {
    if (spare_ < 0)
        return false;
    ::close(spare_);
    const int fd = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    spare_ = openSpare();
    return fd >= 0;
}

void SocketListener::pause() {
    if (notifier_)
        notifier_->setEnabled(false);
    resume_.start(ConnectionLimits{}.acceptPauseMs);
}
