#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

// A loopback client that nobody's event loop drives: it runs in its own thread with plain
// sockets, so a server in the test's thread can answer it. It plays a script of steps, then
// reads until the server closes the connection or the time runs out.
class RawClient {
public:
    struct Step {
        enum Kind { Send, Pause, Expect, Hold, HalfClose, Reset } kind;
        QByteArray bytes; // Send: what to send; Expect: text to wait for in what was received
        int ms = 0;       // Pause: how long
    };
    static Step send(const QByteArray& bytes) { return {Step::Send, bytes, 0}; }
    static Step pause(int ms) { return {Step::Pause, {}, ms}; }
    static Step expect(const QByteArray& text) { return {Step::Expect, text, 0}; }
    // Waits until release() before going on.
    static Step hold() { return {Step::Hold, {}, 0}; }
    // Shuts down the sending side (FIN) and goes on reading.
    static Step halfClose() { return {Step::HalfClose, {}, 0}; }
    // Aborts the connection with a reset and ends the script.
    static Step reset() { return {Step::Reset, {}, 0}; }

    RawClient(quint16 port, QList<Step> steps, int timeoutMs = 10000);
    // Convenience: send the bytes, then read until the server closes.
    RawClient(quint16 port, const QByteArray& request, int timeoutMs = 10000);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void release();
    bool finished() const;
    // Runs the test thread's event loop until the client has finished; returns all received.
    QByteArray waitForReply();
    // Received so far (safe while running).
    QByteArray received() const;

    bool connected() const;
    bool closedByServer() const; // the server ended the stream with FIN
    bool resetByServer() const;  // the connection was reset
    bool timedOut() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Sends a request and returns everything the server sent until it closed the connection.
QByteArray rawExchange(quint16 port, const QByteArray& request, int timeoutMs = 10000);
