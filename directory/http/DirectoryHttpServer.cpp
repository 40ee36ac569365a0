#include "DirectoryHttpServer.h"

#include "DirectoryConnection.h"

DirectoryHttpServer::DirectoryHttpServer(const DirectoryRoutes& routes, RequestLog& log,
                                         const DirectoryLimits& limits, QObject* parent)
    : QObject(parent), routes_(routes), log_(log), limits_(limits) {
    lingering_.setLimits(limits_.lingerMs, limits_.maxLingering);
    connect(&listener_, &EventSocket::connectionRequest, this,
            &DirectoryHttpServer::onConnectionRequest);
    connect(&deadlineCheck_, &QTimer::timeout, this, &DirectoryHttpServer::checkDeadlines);
}

DirectoryHttpServer::~DirectoryHttpServer() {
    listener_.close();
    // Before the lingering closes they hand their sockets to go.
    const QList<DirectoryConnection*> open = connections_;
    connections_.clear();
    qDeleteAll(open);
}

bool DirectoryHttpServer::listen(const QHostAddress& address, quint16 port) {
    listener_.setLocalAddress(address);
    listener_.setLocalPort(port);
    if (!listener_.listen())
        return false;
    deadlineCheck_.start(limits_.checkEveryMs);
    return true;
}

void DirectoryHttpServer::onConnectionRequest(qintptr requestId) {
    if (connections_.size() >= limits_.maxConnections && !makeRoom())
        return; // not taken: the listener refuses it
    auto* connection = new DirectoryConnection(routes_, log_, limits_, lingering_, this);
    if (!connection->accept(requestId)) {
        delete connection;
        return;
    }
    connect(connection, &DirectoryConnection::finished, this, &DirectoryHttpServer::ended);
    connections_.append(connection);
}

// Connections that have not sent their request yet are the cheapest to lose, and those left
// waiting longest by their clients are the likeliest to be idle.
bool DirectoryHttpServer::makeRoom() {
    for (DirectoryConnection* connection : std::as_const(connections_)) {
        if (connection->isReading()) {
            connection->drop();
            return true;
        }
    }
    return false;
}

void DirectoryHttpServer::ended(DirectoryConnection* connection) {
    connections_.removeOne(connection);
    // It may be inside its own socket's event.
    connection->deleteLater();
}

void DirectoryHttpServer::checkDeadlines() {
    const QList<DirectoryConnection*> open = connections_;
    for (DirectoryConnection* connection : open) {
        if (connections_.contains(connection) && connection->overdue())
            connection->expire();
    }
}
