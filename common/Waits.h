#pragma once

#include <QElapsedTimer>

class EventSocket;

// Waits the given number of seconds while the event loop keeps running (socket events and
// the user interface stay live).
void WaitSeconds(int seconds);
// The same for milliseconds, for short pauses between status texts.
void WaitMilliseconds(int milliseconds);
// One turn of a poll loop: lets pending events run, waiting a few milliseconds for more.
void LetEventsRun();

// One deadline shared by every caller that polls an outgoing connection. The first poll arms
// it; a poll after it has passed closes the socket, disarms it and answers true.
class ConnectDeadline {
public:
    explicit ConnectDeadline(int seconds) : seconds_(seconds) {}

    bool operator()(EventSocket& socket);
    void disarm() { armed_ = false; }
    bool armed() const { return armed_; }

private:
    int seconds_;
    bool armed_ = false;
    QElapsedTimer started_;
};

// The server program's deadline (5 seconds); the search tool keeps its own of 10 seconds.
ConnectDeadline& serverConnectDeadline();
