#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/socket.h>

class QSocketNotifier;

// A listening TCP socket, by default on every local address (IPv6 and IPv4 alike where the
// system allows). Each accepted connection is handed over as a non-blocking descriptor.
// Connections never take the process's last descriptors: a few stay free for the toolkit, the
// logs and the files being sent. When none is left for a new connection, the waiting ones are
// accepted and closed at once (with a spare descriptor kept for that if need be), so no client
// hangs, and accepting pauses for a moment instead of spinning, then resumes by itself.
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

    // Descriptors kept free of connections under a limit of `limit` open descriptors.
    static int reservedDescriptors(int limit);

signals:
    // A new connection; whoever receives it owns the descriptor.
    void incoming(int descriptor);

private:
    void acceptPending();
    // Accepts and closes the connections still waiting this turn, then pauses accepting.
    void refusePending(int turnsLeft);
    // Accepts one waiting connection through the spare descriptor and closes it.
    bool refuseWithSpare();
    void pause();

    int descriptor_ = -1;
    // Descriptors numbered from here on are left to everything but connections.
    int ceiling_ = 0;
    // Opened at listen(); given up for a moment to refuse a connection when none is free.
    int spare_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer resume_;
    QString errorString_;
    sockaddr_storage peer_{};
};
