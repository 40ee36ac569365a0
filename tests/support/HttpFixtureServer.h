#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server in the test's own event loop, for code that fetches URLs.
class HttpFixtureServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool cutShort = false; // announce more bytes than are sent, then close
    };

    HttpFixtureServer();
    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& path) const;
    // Address in the form host:port, as peers are addressed.
    QString address() const;

    void setResponse(const QString& path, const Response& response) { routes_[path] = response; }
    void setBody(const QString& path, const QByteArray& body) {
        routes_[path] = {200, body, false};
    }
    // Silent: requests are read and counted but never answered, connections held open.
    void setSilent(bool silent) { silent_ = silent; }
    // Request paths received, in order.
    const QList<QString>& requests() const { return requests_; }

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Response> routes_;
    QList<QString> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    bool silent_ = false;
};
