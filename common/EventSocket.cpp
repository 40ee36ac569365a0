#include "EventSocket.h"

#include "LingeringClose.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// Connections offered by ConnectionRequest events and not yet accepted, by request identifier.
QHash<qintptr, QTcpSocket*>& pendingRequests() {
    static QHash<qintptr, QTcpSocket*> pending;
    return pending;
}
} // namespace

QString dottedAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4).toString();
    return address.toString();
}

class EventSocket::Listener : public QTcpServer {
public:
    explicit Listener(EventSocket* owner) : QTcpServer(owner), owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { owner_->onIncoming(descriptor); }

private:
    EventSocket* owner_;
};

EventSocket::EventSocket(int index, QObject* parent) : QObject(parent), index_(index) {}

EventSocket::~EventSocket() {
    close();
}

quint16 EventSocket::localPort() const {
    if (listener_ && listener_->isListening())
        return listener_->serverPort();
    if (socket_)
        return socket_->localPort();
    return localPort_;
}

bool EventSocket::listen() {
    close();
    listener_ = new Listener(this);
    if (!listener_->listen(QHostAddress::Any, localPort_)) {
        errorString_ = listener_->errorString();
        delete listener_;
        listener_ = nullptr;
        state_ = Error;
        return false;
    }
    errorString_.clear();
    state_ = Listening;
    return true;
}

void EventSocket::onIncoming(qintptr descriptor) {
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    pendingRequests().insert(descriptor, socket);
    requestInEvent_ = socket;
    emit connectionRequest(index_, descriptor);
    requestInEvent_ = nullptr;
    // Not taken by any socket: refused.
    if (QTcpSocket* left = pendingRequests().take(descriptor)) {
        left->abort();
        delete left;
    }
}

bool EventSocket::accept(qintptr requestId) {
    QTcpSocket* socket = pendingRequests().take(requestId);
    if (!socket)
        return false;
    close();
    adopt(socket);
    state_ = Connected;
    return true;
}

void EventSocket::adopt(QTcpSocket* socket) {
    socket->setParent(this);
    socket_ = socket;
    bytesReceived_ = 0;
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (socket_)
            emit dataArrival(index_, socket_->bytesAvailable());
    });
    connect(socket, &QTcpSocket::bytesWritten, this, &EventSocket::onBytesWritten);
    connect(socket, &QTcpSocket::stateChanged, this, &EventSocket::onSocketStateChanged);
    connect(socket, &QTcpSocket::errorOccurred, this, &EventSocket::onSocketError);
}

void EventSocket::connectToRemote() {
    close();
    auto* socket = new QTcpSocket;
    adopt(socket);
    state_ = ResolvingHost;
    socket->connectToHost(remoteHost_, remotePort_);
    onSocketStateChanged();
}

void EventSocket::onSocketStateChanged() {
    if (!socket_ || state_ == Error || state_ == Closing)
        return;
    switch (socket_->state()) {
    case QAbstractSocket::HostLookupState:
        state_ = ResolvingHost;
        break;
    case QAbstractSocket::ConnectingState:
        state_ = Connecting;
        break;
    case QAbstractSocket::ConnectedState:
        state_ = Connected;
        break;
    case QAbstractSocket::UnconnectedState:
        // Reached without an error only when the peer went away.
        if (state_ == Connected) {
            state_ = Closing;
            emit connectionLost(index_);
        }
        break;
    default:
        break;
    }
}

void EventSocket::onSocketError() {
    if (!socket_)
        return;
    const int before = state_;
    if (socket_->error() == QAbstractSocket::RemoteHostClosedError)
        state_ = Closing;
    else if (state_ != Closing) // errors after the peer hung up change nothing the caller sees
        state_ = Error;
    if (before == Connected && state_ != Connected)
        emit connectionLost(index_);
}

void EventSocket::onBytesWritten(qint64 bytes) {
    if (!socket_)
        return;
    const qint64 remaining = socket_->bytesToWrite();
    const int index = index_;
    QPointer<EventSocket> self(this);
    emit sendProgress(index, bytes, remaining);
    if (self && remaining == 0)
        emit sendComplete(index);
}

void EventSocket::sendData(const QByteArray& data) {
    if (socket_ && state_ == Connected && !data.isEmpty())
        socket_->write(data);
}

qint64 EventSocket::bytesQueued() const {
    return socket_ ? socket_->bytesToWrite() : 0;
}

qintptr EventSocket::socketDescriptor() const {
    return socket_ ? socket_->socketDescriptor() : -1;
}

QByteArray EventSocket::getData() {
    if (!socket_)
        return {};
    QByteArray data = socket_->readAll();
    bytesReceived_ += data.size();
    return data;
}

void EventSocket::detachSocket() {
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        lingerAndClose(socket);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

void EventSocket::close() {
    detachSocket();
    if (listener_) {
        listener_->close();
        listener_->deleteLater();
        listener_ = nullptr;
    }
    state_ = Closed;
}

QString EventSocket::remoteHostIP() const {
    if (requestInEvent_)
        return dottedAddress(requestInEvent_->peerAddress());
    if (socket_)
        return dottedAddress(socket_->peerAddress());
    return {};
}

quint16 EventSocket::remotePort() const {
    if (requestInEvent_)
        return requestInEvent_->peerPort();
    if (socket_)
        return socket_->peerPort();
    return remotePort_;
}
