#include "NextTurn.h"

#include "EventSocket.h"

#include <QTimerEvent>

#include <algorithm>
#include <utility>

struct NextTurnOwner {
    NextTurn turn;
};

NextTurn& NextTurn::ofThisThread() {
    thread_local NextTurnOwner owner;
    return owner.turn;
}

void NextTurn::add(EventSocket* socket) {
    due_.push_back(socket);
    if (timerId_ == 0)
        timerId_ = startTimer(0);
}

void NextTurn::remove(EventSocket* socket) {
    const auto waiting = std::find(due_.begin(), due_.end(), socket);
    if (waiting != due_.end()) {
        due_.erase(waiting);
        return;
    }
    for (std::vector<EventSocket*>* list : running_)
        std::replace(list->begin(), list->end(), socket, static_cast<EventSocket*>(nullptr));
}

void NextTurn::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId_)
        return;
    // A timer is not fired again while its own event runs: each turn works under a new one, so
    // that an event loop run by a socket's work (a wait, a dialog) still takes the turns.
    killTimer(timerId_);
    timerId_ = 0;
    std::vector<EventSocket*> list;
    if (running_.empty()) {
        list.swap(due_);
    } else {
        // Within such a loop, what the outer turn has not reached yet goes now.
        for (std::vector<EventSocket*>* outer : running_) {
            for (EventSocket*& entry : *outer) {
                if (entry)
                    list.push_back(std::exchange(entry, nullptr));
            }
        }
        list.insert(list.end(), due_.begin(), due_.end());
        due_.clear();
    }
    if (list.empty())
        return; // the timer rests until work comes
    timerId_ = startTimer(0);
    struct Running {
        std::vector<std::vector<EventSocket*>*>& lists;
        ~Running() { lists.pop_back(); }
    } running{running_};
    running_.push_back(&list);
    for (EventSocket*& entry : list) {
        if (EventSocket* socket = std::exchange(entry, nullptr))
            socket->runTurn();
    }
}
