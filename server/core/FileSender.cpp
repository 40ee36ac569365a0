#include "FileSender.h"

#include "EventSocket.h"

#include <QFileInfo>

#include <stdexcept>

namespace {
// Read from disk in blocks of many pieces; each block is still sent piece by piece.
constexpr qint64 ReadBlock = 32 * FileSender::PieceSize;
} // namespace

FileSender::FileSender(EventSocket& socket, const QString& path) : socket_(socket), file_(path) {
    if (!QFileInfo(path).isFile() || !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open file to send");
    left_ = file_.size();
    pump();
}

void FileSender::pump() {
    while (left_ > 0 && socket_.bytesQueued() < QueueLimit / 2) {
        const QByteArray block = file_.read(std::min(ReadBlock, left_));
        if (block.isEmpty())
            throw std::runtime_error("file ended early");
        for (qsizetype at = 0; at < block.size(); at += PieceSize)
            socket_.sendData(block.mid(at, PieceSize));
        left_ -= block.size();
        if (socket_.state() != EventSocket::Connected) // the connection is gone: stop reading
            return;
    }
}
