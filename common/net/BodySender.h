#pragma once

#include <QObject>

// Sends an answer's body on a connection as the connection drains, so that neither memory nor
// one turn of the event loop grows with the body's size: a file (FileSender) or pieces a
// producer makes on demand (ChunkedSender). The connection pulls: it calls pump() whenever its
// socket made progress.
//
// Events: sent() after bytes went past the socket's own queue; failed() when the body cannot be
// sent. Both arrive from the event loop.
class BodySender : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BodySender() override = default;

    // The socket's own queue made progress: sending resumes once it has room.
    virtual void pump() = 0;
    // Something else is about to be queued on the socket: sending waits until that has left.
    virtual void pause() = 0;
    // Every byte of the body has been handed to the socket or the system.
    virtual bool allQueued() const = 0;
    // Bytes of the body not yet handed over; at least 1 while a producer is not finished.
    virtual qint64 unqueued() const = 0;

signals:
    void sent(qint64 bytes);
    void failed();
};
