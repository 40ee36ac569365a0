#include "LingeringClose.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// How long a closing connection may stay silent, and how long it may linger at most.
constexpr qint64 kLingerQuietMs = 5000;
constexpr qint64 kLingerMaxMs = 30000;
// One coarse timer serves every lingering connection: a timer each would cost a sorted insert
// into the event loop's timer list per connection, which dominates under many short
// connections.
constexpr int kCheckEveryMs = 1000;

class Lingerer : public QObject {
public:
    explicit Lingerer(QTcpSocket* socket) : socket_(socket) {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] {
            socket_->readAll();
            lastHeard_ = clock().elapsed();
        });
        connect(socket_, &QTcpSocket::disconnected, this, &Lingerer::finish);
        connect(socket_, &QTcpSocket::errorOccurred, this, &Lingerer::finish);
        connect(socket_, &QTcpSocket::bytesWritten, this, &Lingerer::shutdownWhenFlushed);
        started_ = lastHeard_ = clock().elapsed();
        socket_->readAll();
        shutdownWhenFlushed();
        watch(this);
    }

    void finish() {
        if (finished_)
            return;
        finished_ = true;
        socket_->disconnect(this);
        socket_->abort();
        deleteLater();
    }

    bool overdue(qint64 now) const {
        return now - lastHeard_ >= kLingerQuietMs || now - started_ >= kLingerMaxMs;
    }

private:
    static QElapsedTimer& clock() {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer;
    }

    // Every lingering connection, checked by one timer while any is left.
    static void watch(Lingerer* lingerer) {
        static QList<QPointer<Lingerer>> all;
        static QTimer* check = [] {
            auto* t = new QTimer;
            t->setInterval(kCheckEveryMs);
            QObject::connect(t, &QTimer::timeout, t, [t] {
                const qint64 now = clock().elapsed();
                QList<QPointer<Lingerer>> still;
                for (const QPointer<Lingerer>& l : std::as_const(all)) {
                    if (!l || l->finished_)
                        continue;
                    if (l->overdue(now))
                        l->finish();
                    else
                        still.append(l);
                }
                all.swap(still);
                if (all.isEmpty())
                    t->stop();
            });
            return t;
        }();
        all.append(lingerer);
        if (!check->isActive())
            check->start();
    }

    void shutdownWhenFlushed() {
        if (shutDown_ || socket_->bytesToWrite() > 0)
            return;
        shutDown_ = true;
        ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
    }

    QTcpSocket* socket_;
    qint64 started_ = 0;
    qint64 lastHeard_ = 0;
    bool shutDown_ = false;
    bool finished_ = false;
};
} // namespace

void lingerAndClose(QTcpSocket* socket) {
    new Lingerer(socket);
}
