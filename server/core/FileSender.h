#pragma once

#include <QFile>
#include <QString>

class EventSocket;

// Sends a file raw on a connection as the connection drains: the file is read a block at a
// time and handed to the socket in pieces of 2048 bytes, never more than a bounded amount
// queued, so memory does not grow with the file's size. Call pump() whenever the socket
// reports progress.
class FileSender {
public:
    static constexpr qint64 PieceSize = 2048;
    // Most bytes kept queued on the socket; topped up once it falls below half.
    static constexpr qint64 QueueLimit = 256 * 1024;

    // Opens the file and queues the first pieces. Throws when it is no regular file or cannot
    // be opened.
    FileSender(EventSocket& socket, const QString& path);

    // Tops the socket's queue up; throws when the file cannot be read.
    void pump();
    // Every byte of the file has been handed to the socket.
    bool allQueued() const { return left_ == 0; }
    // Bytes of the file not yet handed to the socket.
    qint64 unqueued() const { return left_; }

private:
    EventSocket& socket_;
    QFile file_;
    qint64 left_ = 0;
};
