#include "DirectoryConnection.h"

#include "DirectoryPages.h"
#include "DirectoryRoutes.h"
#include "HttpRequestHead.h"
#include "RequestLog.h"

#include <QPointer>

#include <algorithm>

using Status = HttpRequestHead::Status;

namespace {
// A file is read this much at a time and queued at most twice that far ahead of the peer.
constexpr qint64 kFilePiece = 64 * 1024;
} // namespace

DirectoryConnection::DirectoryConnection(const DirectoryRoutes& routes, RequestLog& log,
                                         const HttpLimits& limits, LingeringCloses& lingering,
                                         QObject* parent)
    : QObject(parent), routes_(routes), log_(log), limits_(limits), socket_(1) {
    socket_.setLingering(&lingering);
    connect(&socket_, &EventSocket::dataArrival, this, [this] { onData(); });
    // From the event loop: the socket is still inside its own event when it reports this.
    connect(
        &socket_, &EventSocket::connectionLost, this, [this] { onLost(); }, Qt::QueuedConnection);
    connect(&socket_, &EventSocket::sendProgress, this, [this] {
        if (phase_ != Phase::Sending)
            return;
        since_.start(); // the peer takes the file: its deadline starts again
        sendMore();
    });
}

bool DirectoryConnection::accept(qintptr requestId) {
    if (!socket_.accept(requestId))
        return false;
    peer_ = socket_.remoteHostIP();
    enter(Phase::Reading, limits_.requestMs);
    return true;
}

void DirectoryConnection::enter(Phase phase, int allowedMs) {
    phase_ = phase;
    allowedMs_ = allowedMs;
    since_.start();
}

bool DirectoryConnection::overdue() const {
    return phase_ != Phase::Done && since_.elapsed() > allowedMs_;
}

void DirectoryConnection::onData() {
    const QByteArray chunk = socket_.getData();
    if (phase_ != Phase::Reading)
        return;
    // A client sending a byte at a time must not make every byte re-read the whole head: it is
    // parsed only once an empty line may have arrived, or once it is too long.
    const qsizetype from = std::max<qsizetype>(0, received_.size() - 2);
    received_ += chunk;
    if (received_.size() <= limits_.maxHeadBytes && received_.indexOf("\n\n", from) < 0 &&
        received_.indexOf("\n\r\n", from) < 0)
        return;
    const HttpRequestHead head = ParseRequestHead(received_, limits_.maxHeadBytes);
    switch (head.status) {
    case Status::Incomplete:
        return;
    case Status::TooLarge:
        requestLine_ = received_.left(received_.indexOf('\n')).trimmed();
        return answer(RequestTooLargePage());
    case Status::Malformed:
        requestLine_ = head.requestLine;
        return answer(BadRequestPage());
    case Status::Complete:
        requestLine_ = head.requestLine;
        return dispatch(head);
    }
}

void DirectoryConnection::dispatch(const HttpRequestHead& head) {
    received_.clear();
    headOnly_ = head.method == "HEAD";
    if (head.method != "GET" && !headOnly_)
        return answer(MethodNotAllowedPage());
    enter(Phase::Answering, limits_.answerMs);
    QPointer<DirectoryConnection> self(this);
    routes_.handle({head.path, head.query, peer_, this}, [self](const HttpReply& reply) {
        if (self && self->phase_ == Phase::Answering)
            self->answer(reply);
    });
}

void DirectoryConnection::answer(const HttpReply& reply) {
    if (!reply.bodyFile.isEmpty())
        return answerWithFile(reply);
    socket_.sendData(SerializeReply(reply, !headOnly_));
    log_.request(peer_, requestLine_, reply.status);
    finish();
}

void DirectoryConnection::answerWithFile(const HttpReply& reply) {
    auto file = std::make_unique<QFile>(reply.bodyFile);
    if (!file->open(QIODevice::ReadOnly) || file->isSequential())
        return answer(NotFoundPage());
    socket_.sendData(SerializeHead(reply, file->size()));
    log_.request(peer_, requestLine_, reply.status);
    if (headOnly_)
        return finish();
    file_ = std::move(file);
    enter(Phase::Sending, limits_.answerMs);
    sendMore();
}

void DirectoryConnection::sendMore() {
    while (socket_.bytesQueued() < 2 * kFilePiece) {
        const QByteArray piece = file_->read(kFilePiece);
        if (piece.isEmpty()) {
            // Done once the socket has handed everything on; a file that cannot be read any
            // further cuts the answer short at once.
            if (socket_.bytesQueued() == 0 || !file_->atEnd())
                finish();
            return;
        }
        socket_.sendData(piece);
    }
}

void DirectoryConnection::onLost() {
    if (phase_ == Phase::Done)
        return;
    // A peer that has only finished sending still takes the answer it waits for.
    if (socket_.state() == EventSocket::Closing &&
        (phase_ == Phase::Answering || phase_ == Phase::Sending))
        return;
    finish();
}

void DirectoryConnection::expire() {
    if (phase_ == Phase::Reading && !received_.isEmpty()) {
        requestLine_ = received_.left(received_.indexOf('\n')).trimmed();
        answer(RequestTimeoutPage());
    } else if (phase_ == Phase::Answering) {
        answer(NoAnswerInTimePage());
    } else {
        finish();
    }
}

void DirectoryConnection::drop() {
    finish();
}

void DirectoryConnection::finish() {
    if (phase_ == Phase::Done)
        return;
    phase_ = Phase::Done;
    file_.reset();
    // What is queued still goes out, from the lingering close.
    socket_.close();
    emit finished(this);
}
