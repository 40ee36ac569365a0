#pragma once

#include "BodySender.h"

#include <QDateTime>
#include <QString>

#include <memory>

class EventSocket;
class QSocketNotifier;

// Sends a file, or one range of it, on a connection as the connection drains. The kernel copies
// the file straight from the page cache into the socket (sendfile), a bounded amount at a time,
// whenever the socket can take more: memory does not grow with the file's size since nothing of
// the file passes through our own buffers. Anything already queued on the socket (the answer's
// head) leaves before the file.
//
// Events: sent() after every batch handed to the system; failed() when the file cannot be read
// or the connection is gone. Both arrive from the event loop, never from open().
class FileSender : public BodySender {
    Q_OBJECT
public:
    // Most bytes handed to the system in one turn of the event loop, so one fast download
    // never starves the other connections.
    static constexpr qint64 TurnLimit = 4 * 1024 * 1024;
    // A file longer than this is sent in full segments only (EventSocket::sendFullSegments):
    // the receiver then takes fewer, larger pieces, which is what made large downloads slower
    // than they could be. A shorter one mostly leaves in one call and needs no holding back.
    static constexpr qint64 FullSegmentsAbove = 256 * 1024;

    // Opens the file; sending starts from the event loop once the socket's own queue is empty.
    // Nothing when it is no regular file or cannot be opened.
    static std::unique_ptr<FileSender> open(EventSocket& socket, const QString& path);
    ~FileSender() override;

    // The file as it was opened.
    qint64 fileSize() const { return size_; }
    const QDateTime& lastModified() const { return modified_; }
    // Sends only `length` bytes from `offset` instead of the whole file. Only before sending
    // has started, from the same event as open().
    void limitTo(qint64 offset, qint64 length);

    // The socket's own queue made progress: sending resumes once it is empty.
    void pump() override;
    // Something else is about to be queued on the socket: sending waits until that has left.
    void pause() override;
    // Every byte of the file has been handed to the system.
    bool allQueued() const override { return left_ == 0; }
    // Bytes of the file not yet handed to the system.
    qint64 unqueued() const override { return left_; }

private:
    FileSender(EventSocket& socket, int file, qint64 size, const QDateTime& modified);
    void scheduleTurn();
    void turn();
    void stopWatching();

    EventSocket& socket_;
    int file_ = -1;
    qintptr descriptor_ = -1;
    qint64 offset_ = 0;
    qint64 left_ = 0;
    qint64 size_ = 0;
    QDateTime modified_;
    bool turnScheduled_ = false;
    QSocketNotifier* writable_ = nullptr;
};
