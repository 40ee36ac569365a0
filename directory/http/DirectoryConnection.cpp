#include "DirectoryConnection.h"

#include "DirectoryPages.h"
#include "DirectoryRoutes.h"
#include "PeerLoss.h"
#include "RequestLog.h"
#include "RequestMethods.h"

#include <QPointer>

using Status = RequestHead::Status;

DirectoryConnection::DirectoryConnection(const DirectoryRoutes& routes, RequestLog& log,
                                         const DirectoryLimits& limits, LingeringCloses& lingering,
                                         QObject* parent)
    : QObject(parent), routes_(routes), log_(log), limits_(limits), head_(limits.maxHeadBytes) {
    socket_.setLingering(&lingering);
    connect(&socket_, &EventSocket::dataArrival, this, [this] { onData(); });
    // From the event loop: the socket is still inside its own event when it reports this.
    connect(
        &socket_, &EventSocket::connectionLost, this, [this] { onLost(); }, Qt::QueuedConnection);
    connect(&socket_, &EventSocket::sendProgress, this, [this] {
        if (deadline_.phase() != Phase::Sending)
            return;
        // The peer takes the answer's head: its deadline starts again, and the file follows
        // once the head has gone.
        deadline_.extend(MonotonicMs(), limits_.readerIdleMs);
        file_->pump();
    });
}

bool DirectoryConnection::accept(qintptr requestId) {
    if (!socket_.accept(requestId))
        return false;
    peer_ = socket_.remoteHostIP();
    deadline_.enter(Phase::Reading, MonotonicMs(), limits_.requestMs);
    return true;
}

bool DirectoryConnection::overdue() const {
    return deadline_.overdue(MonotonicMs());
}

void DirectoryConnection::onData() {
    const QByteArray chunk = socket_.getData();
    if (deadline_.phase() != Phase::Reading)
        return;
    const RequestHead head = head_.feed(chunk);
    switch (head.status) {
    case Status::Incomplete:
        return;
    case Status::TooLarge:
        requestLine_ = head_.firstLine();
        return answer(RequestTooLargePage());
    case Status::Malformed:
        requestLine_ = head.requestLine;
        return answer(BadRequestPage());
    case Status::Complete:
        requestLine_ = head.requestLine;
        return dispatch(head);
    }
}

void DirectoryConnection::dispatch(const RequestHead& head) {
    head_.clear();
    headOnly_ = head.method == "HEAD";
    if (head.method == "OPTIONS")
        return answer(OptionsReply());
    if (head.method != "GET" && !headOnly_)
        return answer(IsKnownMethod(head.method) ? MethodNotAllowedPage() : NotImplementedPage());
    deadline_.enter(Phase::Answering, MonotonicMs(), limits_.answerMs);
    QPointer<DirectoryConnection> self(this);
    routes_.handle({head.path, head.query, peer_, this}, [self](const HttpReply& reply) {
        if (self && self->deadline_.phase() == Phase::Answering)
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
    std::unique_ptr<FileSender> file = FileSender::open(socket_, reply.bodyFile);
    if (!file)
        return answer(NotFoundPage());
    socket_.sendData(SerializeHead(reply, file->fileSize()));
    log_.request(peer_, requestLine_, reply.status);
    if (headOnly_ || file->allQueued())
        return finish();
    file_ = std::move(file);
    connect(file_.get(), &FileSender::sent, this, [this] {
        deadline_.extend(MonotonicMs(), limits_.readerIdleMs);
        // Handed to the system in full: the lingering close delivers the rest.
        if (file_->allQueued())
            finish();
    });
    // A file that cannot be read any further, or a peer gone: the answer ends at once.
    connect(file_.get(), &FileSender::failed, this, [this] { finish(); });
    deadline_.enter(Phase::Sending, MonotonicMs(), limits_.readerIdleMs);
}

void DirectoryConnection::onLost() {
    const Phase phase = deadline_.phase();
    if (phase == Phase::Done)
        return;
    if (EndsWithItsPeer(socket_.state(), phase == Phase::Answering || phase == Phase::Sending))
        finish();
}

void DirectoryConnection::expire() {
    const Phase phase = deadline_.phase();
    if (phase == Phase::Reading && !head_.isEmpty()) {
        requestLine_ = head_.firstLine();
        answer(RequestTimeoutPage());
    } else if (phase == Phase::Answering) {
        answer(NoAnswerInTimePage());
    } else {
        finish();
    }
}

void DirectoryConnection::drop() {
    finish();
}

void DirectoryConnection::finish() {
    if (deadline_.phase() == Phase::Done)
        return;
    deadline_.end();
    file_.reset();
    // What is queued still goes out, from the lingering close.
    socket_.close();
    emit finished(this);
}
