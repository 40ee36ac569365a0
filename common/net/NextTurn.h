#pragma once

#include <QObject>

#include <vector>

class EventSocket;

// What the thread's sockets leave for the event loop's next turn (a first read, a report of
// bytes sent), gathered in one list: one timer a turn serves every socket, where a timer of
// each socket's own was armed and disarmed per connection.
class NextTurn : public QObject {
public:
    // The thread's list, made when first needed and kept while the thread runs.
    static NextTurn& ofThisThread();

    void add(EventSocket* socket);
    // The socket's work is no longer wanted (it closed or goes away).
    void remove(EventSocket* socket);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    NextTurn() = default;

    std::vector<EventSocket*> due_;
    // The lists being worked through: more than one when a socket's work runs an event loop of
    // its own (a dialog, a wait), whose turns take the work that came since.
    std::vector<std::vector<EventSocket*>*> running_;
    int timerId_ = 0;

    friend struct NextTurnOwner;
};
