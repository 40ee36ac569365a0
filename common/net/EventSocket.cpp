#include "EventSocket.h"

#include "LingeringClose.h"
#include "NextTurn.h"
#include "SocketListener.h"

#include <QHostInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
// Bytes read from one connection in one turn of the event loop: a client that floods cannot
// hold up the others.
constexpr qsizetype kReadPerTurn = 256 * 1024;
// Queued pieces handed to the system in one call.
constexpr int kPiecesPerSend = 512;

// The connection offered by the ConnectionRequest event that is running. Requests are only
// valid during their event, so this never outlives it.
struct PendingRequest {
    int descriptor = -1;
    bool taken = false;
    QHostAddress peer;
    quint16 peerPort = 0;
};
PendingRequest* runningRequest = nullptr;

quint16 portOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

std::pair<QHostAddress, quint16> peerOf(const sockaddr_storage& address) {
    return {QHostAddress(reinterpret_cast<const sockaddr*>(&address)), portOf(address)};
}

std::pair<QHostAddress, quint16> peerOf(int descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return peerOf(address);
}

// The socket's notifiers live as long as the socket and follow its descriptor: switching one
// off is safe even inside its own signal, and no connection pays for making or deleting one.
void stopWatching(QSocketNotifier* notifier) {
    if (notifier)
        notifier->setEnabled(false);
}
} // namespace

QString dottedAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    return address.toString();
}

EventSocket::EventSocket(QObject* parent) : QObject(parent) {}

EventSocket::~EventSocket() {
    close();
}

quint16 EventSocket::localPort() const {
    if (listener_)
        return listener_->port();
    if (descriptor_ >= 0) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            return portOf(address);
    }
    return localPort_;
}

bool EventSocket::listen() {
    close();
    listener_ = new SocketListener(this);
    if (!listener_->listen(localAddress_, localPort_)) {
        errorString_ = listener_->errorString();
        delete listener_;
        listener_ = nullptr;
        state_ = State::Error;
        return false;
    }
    connect(listener_, &SocketListener::incoming, this, &EventSocket::onIncoming);
    errorString_.clear();
    state_ = State::Listening;
    return true;
}

void EventSocket::onIncoming(int descriptor) {
    PendingRequest request;
    request.descriptor = descriptor;
    std::tie(request.peer, request.peerPort) = peerOf(listener_->incomingPeer());
    PendingRequest* outer = runningRequest;
    runningRequest = &request;
    emit connectionRequest(descriptor);
    runningRequest = outer;
    if (!request.taken) // not taken by any socket: refused
        ::close(descriptor);
}

bool EventSocket::accept(qintptr requestId) {
    PendingRequest* request = runningRequest;
    if (!request || request->taken || request->descriptor != requestId)
        return false;
    close();
    request->taken = true;
    adopt(request->descriptor);
    peerAddress_ = request->peer;
    peerPort_ = request->peerPort;
    state_ = State::Connected;
    // A client mostly sends its request right after connecting: it is looked for on the event
    // loop's next turn, and the connection is watched only when it has not come yet. A
    // connection answered and closed at once is never added to the loop's watch.
    leaveForNextTurn(FirstRead);
    return true;
}

// A timer, not a posted call: posting wakes the event loop through a system call.
void EventSocket::leaveForNextTurn(TurnWork work) {
    if (turnWork_ == 0)
        NextTurn::ofThisThread().add(this);
    turnWork_ |= work;
}

void EventSocket::forgetTurnWork() {
    if (turnWork_ != 0)
        NextTurn::ofThisThread().remove(this);
    turnWork_ = 0;
}

void EventSocket::runTurn() {
    const quint8 work = std::exchange(turnWork_, 0);
    const quint64 generation = generation_;
    QPointer<EventSocket> self(this);
    if (work & FirstRead)
        readFirst();
    if (self && generation == generation_ && (work & Report))
        reportSent(std::exchange(unreported_, 0));
}

void EventSocket::readFirst() {
    const quint64 generation = generation_;
    QPointer<EventSocket> self(this);
    onReadable();
    if (self && generation == generation_ && state_ == State::Connected)
        watchReadable();
}

void EventSocket::adopt(int descriptor) {
    descriptor_ = descriptor;
    bytesReceived_ = 0;
    received_.clear();
    sendFailed_ = false;
    nothingMore_ = false;
    written_ = false;
    promptly_ = false;
    fullSegments_ = false;
}

void EventSocket::sendPromptly() {
    // Set once per connection, and only when a second write comes: most connections write once
    // and close, and a first write is never held back.
    if (promptly_ || descriptor_ < 0)
        return;
    promptly_ = true;
    const int noDelay = 1;
    ::setsockopt(int(descriptor_), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

void EventSocket::sendFullSegments(bool on) {
    if (on == fullSegments_ || descriptor_ < 0)
        return;
    fullSegments_ = on;
    const int value = on ? 1 : 0;
    ::setsockopt(int(descriptor_), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

// Each notifier is made when first needed and then kept for every later descriptor: most
// connections never wait to write.
void EventSocket::watchReadable() {
    if (!readable_) {
        readable_ = new QSocketNotifier(QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, &EventSocket::onReadable);
    }
    if (readable_->socket() != descriptor_)
        readable_->setSocket(descriptor_); // switches it off
    readable_->setEnabled(true);
}

void EventSocket::watchWritable(bool on) {
    if (!on) {
        stopWatching(writable_);
        return;
    }
    if (!writable_) {
        writable_ = new QSocketNotifier(QSocketNotifier::Write, this);
        connect(writable_, &QSocketNotifier::activated, this, &EventSocket::onWritable);
    }
    if (writable_->socket() != descriptor_)
        writable_->setSocket(descriptor_);
    writable_->setEnabled(true);
}

void EventSocket::connectToRemote() {
    close();
    state_ = State::ResolvingHost;
    QHostAddress address;
    if (address.setAddress(remoteHost_)) {
        state_ = State::HostResolved;
        startConnecting(address);
        return;
    }
    const quint64 generation = generation_;
    lookupId_ = QHostInfo::lookupHost(remoteHost_, this, [this, generation](const QHostInfo& info) {
        if (generation != generation_ || state_ != State::ResolvingHost)
            return;
        lookupId_ = -1;
        const QList<QHostAddress> found = info.addresses();
        if (info.error() != QHostInfo::NoError || found.isEmpty()) {
            state_ = State::Error;
            return;
        }
        QHostAddress chosen = found.first();
        for (const QHostAddress& a : found) { // IPv4 first, as most peers listen there
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                chosen = a;
                break;
            }
        }
        state_ = State::HostResolved;
        startConnecting(chosen);
    });
}

void EventSocket::startConnecting(const QHostAddress& address) {
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        state_ = State::Error;
        return;
    }
    int result;
    if (v6) {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        memcpy(&to.sin6_addr, &bytes, sizeof bytes);
        to.sin6_port = htons(remotePort_);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } else {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address.toIPv4Address());
        to.sin_port = htons(remotePort_);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    adopt(fd);
    if (result != 0 && errno != EINPROGRESS) {
        state_ = State::Error;
        return;
    }
    // Connected once the descriptor becomes writable; see finishConnecting().
    state_ = State::Connecting;
    watchWritable(true);
}

void EventSocket::finishConnecting() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        stopWatching(readable_);
        stopWatching(writable_);
        state_ = State::Error;
        return;
    }
    std::tie(peerAddress_, peerPort_) = peerOf(descriptor_);
    state_ = State::Connected;
    watchReadable();
    watchWritable(queued_ > 0);
    emit connected();
}

void EventSocket::onReadable() {
    const quint64 generation = generation_;
    qsizetype got = 0;
    bool ended = false;
    bool failed = false;
    // Straight into the received bytes, so an upload's data is copied once less: room for 64 KiB
    // at first, and when that fills, for the rest of the turn.
    constexpr qsizetype kFirstRead = 65536;
    while (got < kReadPerTurn) {
        const qsizetype before = received_.size();
        const qsizetype room = got == 0 ? kFirstRead : kReadPerTurn - got;
        received_.resize(before + room);
        const ssize_t n = ::recv(descriptor_, received_.data() + before, size_t(room), 0);
        received_.resize(before + std::max<qsizetype>(n, 0));
        if (n > 0) {
            got += n;
            if (n < room)
                break;
        } else if (n == 0) {
            ended = true;
            break;
        } else if (errno == EINTR) {
            continue;
        } else {
            failed = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
    }
    bytesReceived_ += got;
    // A short request does not keep a whole read's room for as long as it is held.
    if (received_.size() < kFirstRead / 4)
        received_.squeeze();
    QPointer<EventSocket> self(this);
    if (got > 0)
        emit dataArrival(received_.size());
    if (!self || generation != generation_)
        return; // closed or reused by the handler
    if (failed)
        fail();
    else if (ended)
        peerFinished();
}

bool EventSocket::writeQueued(qint64& sent) {
    while (!pieces_.empty()) {
        // Many small pieces (an upload hands over 2 KB at a time) go out in one call.
        iovec vectors[kPiecesPerSend];
        int count = 0;
        for (auto it = pieces_.begin(); it != pieces_.end() && count < kPiecesPerSend;
             ++it, ++count) {
            const qsizetype skip = count == 0 ? frontSent_ : 0;
            vectors[count].iov_base = const_cast<char*>(it->constData() + skip);
            vectors[count].iov_len = size_t(it->size() - skip);
        }
        msghdr message{};
        message.msg_iov = vectors;
        message.msg_iovlen = size_t(count);
        const ssize_t n = ::sendmsg(descriptor_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += n;
            queued_ -= n;
            qint64 left = n;
            while (left > 0) {
                const qint64 rest = pieces_.front().size() - frontSent_;
                if (left < rest) {
                    frontSent_ += left;
                    break;
                }
                left -= rest;
                pieces_.pop_front();
                frontSent_ = 0;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    return true;
}

void EventSocket::onWritable() {
    if (state_ == State::Connecting) {
        finishConnecting();
        return;
    }
    qint64 sent = std::exchange(unreported_, 0);
    if (!writeQueued(sent)) {
        fail();
        return;
    }
    if (pieces_.empty())
        watchWritable(false);
    reportSent(sent);
}

void EventSocket::reportSent(qint64 sent) {
    if (sent == 0)
        return;
    const quint64 generation = generation_;
    const qint64 remaining = queued_;
    QPointer<EventSocket> self(this);
    emit sendProgress(sent, remaining);
    if (self && generation == generation_ && remaining == 0)
        emit sendComplete();
}

void EventSocket::peerFinished() {
    stopWatching(readable_);
    if (state_ != State::Connected)
        return;
    state_ = State::Closing;
    emit connectionLost();
}

void EventSocket::fail() {
    // Nothing more can be sent or received; what was queued is dropped.
    stopWatching(readable_);
    stopWatching(writable_);
    pieces_.clear();
    frontSent_ = 0;
    queued_ = 0;
    unreported_ = 0;
    sendFailed_ = true;
    const State before = state_;
    if (before != State::Closing) // errors after the peer hung up change nothing the caller sees
        state_ = State::Error;
    if (before == State::Connected)
        emit connectionLost();
}

void EventSocket::sendData(const QByteArray& data) {
    if (descriptor_ < 0 || sendFailed_ || data.isEmpty())
        return;
    if (state_ != State::Connected && state_ != State::Closing)
        return;
    if (written_)
        sendPromptly();
    written_ = true;
    const bool waiting = !pieces_.empty();
    pieces_.push_back(data);
    queued_ += data.size();
    if (waiting)
        return; // goes when the socket can take more
    // The connection can mostly take the bytes at once: they go now, and their progress is
    // reported from the event loop, just as when the socket had to wait. A failure is left for
    // the write event to find, so that it too is reported from there.
    qint64 sent = 0;
    const bool written = writeQueued(sent);
    if (!written || !pieces_.empty())
        watchWritable(true);
    if (sent == 0)
        return;
    unreported_ += sent;
    leaveForNextTurn(Report);
}

qintptr EventSocket::socketDescriptor() const {
    return descriptor_;
}

QByteArray EventSocket::getData() {
    QByteArray data;
    data.swap(received_);
    return data;
}

void EventSocket::releaseDescriptor() {
    ++generation_;
    forgetTurnWork();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    if (descriptor_ < 0)
        return;
    stopWatching(readable_);
    stopWatching(writable_);
    const bool graceful = !sendFailed_ && (state_ == State::Connected || state_ == State::Closing);
    LingeringCloses* lingering = lingering_ ? lingering_ : LingeringCloses::shared();
    if (graceful && lingering && !closesCleanly()) {
        QByteArray unsent;
        for (const QByteArray& piece : pieces_)
            unsent += piece;
        lingering->close(descriptor_, unsent.mid(frontSent_));
    } else {
        ::close(descriptor_);
    }
    descriptor_ = -1;
    pieces_.clear();
    frontSent_ = 0;
    queued_ = 0;
    unreported_ = 0;
    peerAddress_.clear();
    peerPort_ = 0;
}

bool EventSocket::closesCleanly() const {
    if (!pieces_.empty() || !received_.isEmpty())
        return false;
    if (state_ == State::Closing)
        return true; // the peer's end has come: nothing can follow it
    if (!nothingMore_)
        return false;
    char byte = 0;
    const ssize_t n = ::recv(int(descriptor_), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

void EventSocket::close() {
    releaseDescriptor();
    if (listener_) {
        listener_->disconnect(this);
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    state_ = State::Closed;
}

QString EventSocket::remoteHostIP() const {
    if (listener_ && runningRequest)
        return dottedAddress(runningRequest->peer);
    if (descriptor_ >= 0)
        return dottedAddress(peerAddress_);
    return {};
}

quint16 EventSocket::remotePort() const {
    if (listener_ && runningRequest)
        return runningRequest->peerPort;
    if (descriptor_ >= 0 && state_ != State::Connecting)
        return peerPort_;
    return remotePort_;
}
