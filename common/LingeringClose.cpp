#include "LingeringClose.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// How long a closing connection may stay silent, and how long it may linger at most.
constexpr int kLingerQuietMs = 5000;
constexpr int kLingerMaxMs = 30000;

class Lingerer : public QObject {
public:
    explicit Lingerer(QTcpSocket* socket) : socket_(socket) {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] {
            socket_->readAll();
            quiet_.start();
        });
        connect(socket_, &QTcpSocket::disconnected, this, &Lingerer::finish);
        connect(socket_, &QTcpSocket::errorOccurred, this, &Lingerer::finish);
        connect(socket_, &QTcpSocket::bytesWritten, this, &Lingerer::shutdownWhenFlushed);
        quiet_.setSingleShot(true);
        quiet_.setInterval(kLingerQuietMs);
        connect(&quiet_, &QTimer::timeout, this, &Lingerer::finish);
        quiet_.start();
        QTimer::singleShot(kLingerMaxMs, this, &Lingerer::finish);
        socket_->readAll();
        shutdownWhenFlushed();
    }

private:
    void shutdownWhenFlushed() {
        if (shutDown_ || socket_->bytesToWrite() > 0)
            return;
        shutDown_ = true;
        ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
    }
    void finish() {
        if (finished_)
            return;
        finished_ = true;
        socket_->disconnect(this);
        socket_->abort();
        deleteLater();
    }

    QTcpSocket* socket_;
    QTimer quiet_;
    bool shutDown_ = false;
    bool finished_ = false;
};
} // namespace

void lingerAndClose(QTcpSocket* socket) {
    new Lingerer(socket);
}
