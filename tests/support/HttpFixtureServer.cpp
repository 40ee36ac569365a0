#include "HttpFixtureServer.h"

#include <QTcpSocket>

HttpFixtureServer::HttpFixtureServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString HttpFixtureServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port()) + path;
}

QString HttpFixtureServer::address() const {
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

void HttpFixtureServer::answer(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffers_.remove(socket);
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    requests_.append(path);
    if (silent_)
        return;
    const Response response = routes_.value(path, Response{404, "not found", false});
    const qsizetype announced = response.body.size() + (response.cutShort ? 100 : 0);
    socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Length: " +
                  QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n" + response.body);
    socket->disconnectFromHost();
}
