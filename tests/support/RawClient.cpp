#include "RawClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

struct RawClient::State {
    mutable std::mutex mutex;
    QByteArray received;
    std::atomic<bool> finished{false};
    std::atomic<bool> released{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> closedByServer{false};
    std::atomic<bool> reset{false};
    std::atomic<bool> timedOut{false};
    std::thread thread;
};

namespace {
using Clock = std::chrono::steady_clock;

// Reads what is there within waitMs; false when the stream has ended.
bool readSome(int fd, RawClient::State& st, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return true;
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
        std::lock_guard lock(st.mutex);
        st.received.append(buf, n);
        return true;
    }
    if (n == 0)
        st.closedByServer = true;
    else if (errno == ECONNRESET)
        st.reset = true;
    return false;
}

bool contains(RawClient::State& st, const QByteArray& text) {
    std::lock_guard lock(st.mutex);
    return st.received.contains(text);
}

void run(quint16 port, QList<RawClient::Step> steps, int timeoutMs, RawClient::State* st) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    auto left = [&] {
        return int(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                   .count()));
    };
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        st->finished = true;
        return;
    }
    st->connected = true;
    bool open = true;
    for (const RawClient::Step& step : steps) {
        if (!open)
            break;
        switch (step.kind) {
        case RawClient::Step::Send: {
            qsizetype sent = 0;
            while (open && sent < step.bytes.size()) {
                const ssize_t n =
                    ::send(fd, step.bytes.constData() + sent, size_t(step.bytes.size() - sent),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    sent += n;
                else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    open = readSome(fd, *st, 5) && left() > 0; // keep draining while blocked
                else
                    open = false;
            }
            break;
        }
        case RawClient::Step::Pause: {
            const auto until = Clock::now() + std::chrono::milliseconds(step.ms);
            while (open && Clock::now() < until)
                open = readSome(fd, *st, 5);
            break;
        }
        case RawClient::Step::Expect:
            while (open && !contains(*st, step.bytes) && left() > 0)
                open = readSome(fd, *st, 5);
            break;
        case RawClient::Step::Hold:
            while (open && !st->released && left() > 0)
                open = readSome(fd, *st, 5);
            break;
        case RawClient::Step::HalfClose:
            ::shutdown(fd, SHUT_WR);
            break;
        case RawClient::Step::Reset: {
            const linger abortive{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            open = false;
            break;
        }
        }
    }
    while (open && left() > 0)
        open = readSome(fd, *st, 5);
    if (open)
        st->timedOut = true;
    ::close(fd);
    st->finished = true;
}
} // namespace

RawClient::RawClient(quint16 port, QList<Step> steps, int timeoutMs)
    : state_(std::make_shared<State>()) {
    state_->thread = std::thread(run, port, std::move(steps), timeoutMs, state_.get());
}

RawClient::RawClient(quint16 port, const QByteArray& request, int timeoutMs)
    : RawClient(port, QList<Step>{send(request)}, timeoutMs) {}

RawClient::~RawClient() {
    release();
    if (state_->thread.joinable())
        state_->thread.join();
}

void RawClient::release() {
    state_->released = true;
}
bool RawClient::finished() const {
    return state_->finished;
}
bool RawClient::connected() const {
    return state_->connected;
}
bool RawClient::closedByServer() const {
    return state_->closedByServer;
}
bool RawClient::resetByServer() const {
    return state_->reset;
}
bool RawClient::timedOut() const {
    return state_->timedOut;
}

QByteArray RawClient::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

QByteArray RawClient::waitForReply() {
    while (!state_->finished)
        QTest::qWait(2);
    if (state_->thread.joinable())
        state_->thread.join();
    return received();
}

QByteArray rawExchange(quint16 port, const QByteArray& request, int timeoutMs) {
    RawClient client(port, request, timeoutMs);
    return client.waitForReply();
}
