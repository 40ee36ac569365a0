#pragma once

#include "BodySender.h"

#include <QByteArray>

#include <memory>

class EventSocket;

// Makes an answer's body piece by piece, on demand: the next piece of about `atMost` bytes
// (one may run over a little), empty only once it is finished.
class BodyProducer {
public:
    virtual ~BodyProducer() = default;
    virtual QByteArray next(qsizetype atMost) = 0;
    virtual bool finished() const = 0;
};

// Sends a body of a length nobody knows beforehand with chunked transfer coding, pulling the
// next pieces from its producer whenever the socket's queue has room: at most HighWater bytes
// wait in the queue and at most TurnLimit are made in one turn of the event loop, however long
// the body is. The zero-length chunk at the end tells the client it has the whole body; a
// connection closed before it is a body cut short.
class ChunkedSender : public BodySender {
    Q_OBJECT
public:
    static constexpr qsizetype Piece = 32 * 1024;
    static constexpr qint64 HighWater = 256 * 1024;
    static constexpr qint64 TurnLimit = 1024 * 1024;

    // Sending starts from the event loop.
    ChunkedSender(EventSocket& socket, std::unique_ptr<BodyProducer> producer);

    void pump() override;
    void pause() override {} // every piece is queued whole, behind whatever else was
    bool allQueued() const override { return done_; }
    qint64 unqueued() const override { return done_ ? 0 : 1; }

private:
    void scheduleTurn();
    void turn();

    EventSocket& socket_;
    std::unique_ptr<BodyProducer> producer_;
    qintptr descriptor_ = -1;
    bool done_ = false;
    bool turnScheduled_ = false;
};
