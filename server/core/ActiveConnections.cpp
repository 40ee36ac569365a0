#include "ActiveConnections.h"

#include "ConnectionPool.h"
#include "EventSocket.h"
#include "UserInteraction.h"

#include <QTime>

namespace {
constexpr int kSecondsPerDay = 24 * 60 * 60;
constexpr int kRebuildAfterSeconds = 5;
} // namespace

ActiveConnections::ActiveConnections(UserInteraction& interaction,
                                     std::function<ConnectionPool*()> pool, QObject* parent)
    : QObject(parent), clock(&ActiveConnections::secondOfDay), interaction_(interaction),
      pool_(std::move(pool)) {}

ConnectionPool* ActiveConnections::pool() const {
    return pool_();
}

int ActiveConnections::secondOfDay() {
    return (QTime::currentTime().msecsSinceStartOfDay() + 500) / 1000;
}

QString ActiveConnections::stateText(EventSocket::State state) {
    switch (state) {
    case EventSocket::State::Closed:
        return QStringLiteral("Closed");
    case EventSocket::State::Open:
        return QStringLiteral("Open");
    case EventSocket::State::Connecting:
        return QStringLiteral("Connecting");
    case EventSocket::State::Connected:
        return QStringLiteral("Connected");
    case EventSocket::State::Closing:
        return QStringLiteral("Closing");
    case EventSocket::State::Error:
        return QStringLiteral("Error");
    default:
        // Connection slots are only used through accept; should another state show up, its
        // number is more use than a blank.
        return QString::number(int(state));
    }
}

QList<ActiveConnections::Row> ActiveConnections::buildRows() const {
    QList<Row> rows;
    ConnectionPool* pool = pool_();
    if (!pool)
        return rows;
    for (int i = 1; i <= pool->slotCount(); ++i) {
        const EventSocket& socket = *pool->slot(i);
        rows.append({QString::number(i), stateText(socket.state()), socket.remoteHostIP(),
                     QString::number(socket.remotePort()), QString::number(socket.bytesReceived()),
                     QString::number(pool->connectionBytesSent(i))});
    }
    return rows;
}

bool ActiveConnections::tick() {
    const int now = clock();
    if (!rebuildStart_)
        rebuildStart_ = now;
    // Across midnight the time of day starts again from 0: count on from the day before, so
    // the table does not stand still until the same time the next day.
    const int elapsed = (now - *rebuildStart_ + kSecondsPerDay) % kSecondsPerDay;
    if (elapsed <= kRebuildAfterSeconds)
        return false;
    rebuildStart_.reset();
    return true;
}

void ActiveConnections::closeSocket(int index) {
    ConnectionPool* pool = pool_();
    if (!pool || !pool->slot(index))
        return;
    const QString question = QStringLiteral("Would you like to close socket ") +
                             QString::number(index) + QStringLiteral(" connected to IP ") +
                             pool->slot(index)->remoteHostIP() + QStringLiteral(" ?");
    if (!interaction_.askYesNo(question))
        return;
    // The pool may have gone while the question was open (the program ending).
    if (ConnectionPool* still = pool_(); still && still->slot(index))
        still->closeSlot(index);
}
