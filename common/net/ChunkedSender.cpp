#include "ChunkedSender.h"

#include "EventSocket.h"

ChunkedSender::ChunkedSender(EventSocket& socket, std::unique_ptr<BodyProducer> producer)
    : socket_(socket), producer_(std::move(producer)), descriptor_(socket.socketDescriptor()) {
    scheduleTurn();
}

void ChunkedSender::pump() {
    if (!done_ && socket_.bytesQueued() < HighWater)
        scheduleTurn();
}

void ChunkedSender::scheduleTurn() {
    // From the event loop: the caller may be inside the socket's own event.
    if (turnScheduled_)
        return;
    turnScheduled_ = true;
    QMetaObject::invokeMethod(this, &ChunkedSender::turn, Qt::QueuedConnection);
}

void ChunkedSender::turn() {
    turnScheduled_ = false;
    if (done_)
        return;
    // The connection must still be the one the answer started on.
    const EventSocket::State state = socket_.state();
    if ((state != EventSocket::State::Connected && state != EventSocket::State::Closing) ||
        socket_.socketDescriptor() != descriptor_ || socket_.sendFailed()) {
        emit failed();
        return;
    }
    qint64 made = 0;
    while (!done_ && socket_.bytesQueued() < HighWater && made < TurnLimit) {
        const QByteArray piece = producer_->next(Piece);
        QByteArray framed;
        if (!piece.isEmpty())
            framed = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        if (producer_->finished()) {
            framed += "0\r\n\r\n";
            done_ = true;
        }
        made += framed.size();
        socket_.sendData(framed);
    }
    // The socket reports the progress of what it was given; the connection learns here that
    // nothing more will come.
    if (done_)
        emit sent(0);
}
