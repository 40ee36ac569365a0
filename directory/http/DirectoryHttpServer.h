#pragma once

#include "DirectoryLimits.h"
#include "EventSocket.h"
#include "LingeringClose.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class DirectoryConnection;
class DirectoryRoutes;
class RequestLog;

// The directory's HTTP side: the listening socket, one DirectoryConnection per client (at most
// maxConnections), the lingering closes behind them and the timer that ends every connection
// past its deadline.
class DirectoryHttpServer : public QObject {
    Q_OBJECT
public:
    DirectoryHttpServer(const DirectoryRoutes& routes, RequestLog& log,
                        const DirectoryLimits& limits, QObject* parent = nullptr);
    ~DirectoryHttpServer() override;

    // False when the address and port cannot be bound; see errorString().
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return listener_.localPort(); }
    QString errorString() const { return listener_.errorString(); }

private:
    void onConnectionRequest(qintptr requestId);
    bool makeRoom();
    void ended(DirectoryConnection* connection);
    void checkDeadlines();

    const DirectoryRoutes& routes_;
    RequestLog& log_;
    DirectoryLimits limits_;
    LingeringCloses lingering_;
    EventSocket listener_;
    QList<DirectoryConnection*> connections_; // oldest first
    QTimer deadlineCheck_;
};
