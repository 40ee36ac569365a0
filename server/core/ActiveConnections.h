#pragma once

#include "EventSocket.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ConnectionPool;
class UserInteraction;

// What the Active Connections window shows and does, without the window: one row per
// connection slot, the refresh rule of its one-second timer and "Close Socket". One object
// lives as long as the program, so the refresh point survives closing the window.
class ActiveConnections : public QObject {
public:
    // Columns: socket, state, address, remote port, bytes received, bytes sent.
    using Row = QStringList;

    // `pool` finds the pool whose slots the table shows (nullptr before the start-up made it);
    // "Close Socket" asks through `interaction`.
    ActiveConnections(UserInteraction& interaction, std::function<ConnectionPool*()> pool,
                      QObject* parent = nullptr);

    // Text of a socket state in the State column.
    static QString stateText(EventSocket::State state);

    // One row per slot of the pool, in slot order. "Bytes Sent" is the running total of the
    // answer going out (0 once it has been handed over), so a rebuild never hides a download's
    // progress.
    QList<Row> buildRows() const;

    // One timer tick: true when the table is due to be rebuilt (more than 5 seconds after the
    // tick that started the count).
    bool tick();
    std::optional<int> rebuildStart() const { return rebuildStart_; }

    // Asks whether to close the slot's connection and closes it on Yes. The slot index comes
    // from the row: the connection may change while the question is open.
    void closeSocket(int index);

    // The pool whose slots the table shows; nullptr before the start-up has made it.
    ConnectionPool* pool() const;

    // Time of day in whole seconds; replaceable so that tests need not wait.
    std::function<int()> clock;
    static int secondOfDay();

private:
    UserInteraction& interaction_;
    std::function<ConnectionPool*()> pool_;
    std::optional<int> rebuildStart_;
};
