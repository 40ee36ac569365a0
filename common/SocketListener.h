#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/socket.h>

class QSocketNotifier;

// A listening TCP socket, by default on every local address (IPv6 and IPv4 alike where the
// system allows). Each accepted connection is handed over as a non-blocking descriptor. When the
// system has no descriptor left for a new connection, accepting pauses for a moment instead of
// spinning on the failing call, and resumes by itself.
class SocketListener : public QObject {
    Q_OBJECT
public:
    explicit SocketListener(QObject* parent = nullptr);
    ~SocketListener() override;

    // False when the port cannot be bound; see errorString().
    bool listen(quint16 port) { return listen(QHostAddress::Any, port); }
    // On one address only. QHostAddress::Any is every address of both families, AnyIPv4 every
    // IPv4 address, AnyIPv6 every IPv6 address.
    bool listen(const QHostAddress& address, quint16 port);
    // Stops listening at once (the port is free again); the object may still be inside its own
    // event, so its owner deletes it from the event loop.
    void close();
    quint16 port() const;
    QString errorString() const { return errorString_; }

    // The peer of the connection being handed over by incoming().
    const sockaddr_storage& incomingPeer() const { return peer_; }

signals:
    // A new connection; whoever receives it owns the descriptor.
    void incoming(int descriptor);

private:
    void acceptPending();

    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer resume_;
    QString errorString_;
    sockaddr_storage peer_{};
};
