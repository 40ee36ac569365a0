#pragma once

#include "BodyRoute.h"
#include "BodySender.h"
#include "EventSocket.h"
#include "PhaseDeadline.h"
#include "RequestHead.h"

#include <memory>

// One connection slot: its socket, the phase its connection is in with that phase's deadline,
// the request head being read, the download being streamed and the bytes sent of the current
// response.
class ConnectionSession {
public:
    enum class Phase {
        Idle,            // no connection
        AwaitingRequest, // accepted, or kept open for the next request
        Answering,       // a page or download is going out; later chunks are no new requests
        Uploading,       // carries the running upload
    };

    EventSocket& socket() { return socket_; }
    const EventSocket& socket() const { return socket_; }
    Phase phase() const { return deadline_.phase(); }

    // Enters a phase whose deadline is `ms` from `now`.
    void enter(Phase phase, qint64 now, int ms) { deadline_.enter(phase, now, ms); }
    // Progress within the phase: its deadline starts again.
    void extend(qint64 now, int ms) { deadline_.extend(now, ms); }
    bool overdue(qint64 now) const { return deadline_.overdue(now); }
    qint64 deadline() const { return deadline_.deadline(); }

    // Part of the response has not yet been handed to the system.
    bool inFlight() const { return socket_.bytesQueued() > 0 || (sender && !sender->allQueued()); }

    // Back to no connection; the socket is closed.
    // Kept open after an answer, no byte of a next request yet: such a connection gives way
    // first when a new visitor needs its slot.
    bool idlePersistent() const {
        return phase() == Phase::AwaitingRequest && requestsServed > 0 && head.isEmpty() &&
               pipelined.isEmpty();
    }

    void end() {
        head.clear();
        body = nullptr;
        keepAlive = false;
        requestsServed = 0;
        pipelined.clear();
        resumePending = false;
        sender.reset();
        bytesSent = 0;
        deadline_.end();
        socket_.close();
    }

    // Longer request heads are refused (431).
    static constexpr qsizetype HeadLimit = 16384;

    RequestHeadReader head{HeadLimit};
    BodyRoute* body = nullptr;          // the route taking the request's body, while it arrives
    bool keepAlive = false;             // the answer going out leaves the connection open
    int requestsServed = 0;             // answers completed on this connection
    QByteArray pipelined;               // the next requests' bytes, sent while an answer goes out
    bool resumePending = false;         // the body route is fed again at the loop's next turn
    std::unique_ptr<BodySender> sender; // the body being streamed
    qint64 bytesSent = 0;

private:
    EventSocket socket_;
    PhaseDeadline<Phase> deadline_{Phase::Idle};
};
