#include "ConnectionPool.h"

#include "ActivityReport.h"
#include "RequestHandler.h"
#include "ServedContent.h"
#include "ServerEngine.h"

#include <exception>

using Phase = ConnectionSession::Phase;

ConnectionPool::ConnectionPool(ServerEngine& engine, ServedContent& content, QObject* parent)
    : QObject(parent), engine_(engine), content_(content), admission_(engine, content, *this),
      uploads_(engine, *this), browserUploads_(engine, *this) {
    sessions_.push_back(std::make_unique<ConnectionSession>(0));
    admission_.rejected().setLingering(&lingering_);
    connect(&deadlineCheck_, &QTimer::timeout, this, &ConnectionPool::checkDeadlines);
    setDeadlines(deadlines_);
}

ConnectionPool::~ConnectionPool() {
    for (int i = 1; i <= slotCount(); ++i)
        closeSlot(i);
}

void ConnectionPool::setDeadlines(const ConnectionDeadlines& deadlines) {
    deadlines_ = deadlines;
    lingering_.setLimits(deadlines.lingerMs, deadlines.maxLingering);
    deadlineCheck_.start(deadlines.checkEveryMs);
}

void ConnectionPool::createSlots(int count) {
    for (int i = slotCount() + 1; i <= count; ++i) {
        auto s = std::make_unique<ConnectionSession>(i);
        EventSocket* socket = &s->socket();
        socket->setLingering(&lingering_);
        connect(socket, &EventSocket::dataArrival, this,
                [this](int index, qint64) { onDataArrival(index); });
        connect(socket, &EventSocket::sendProgress, this,
                [this](int index, qint64 sent, qint64) { onSendProgress(index, sent); });
        connect(socket, &EventSocket::sendComplete, this,
                [this](int index) { onSendComplete(index); });
        // From the event loop: the socket is still inside its own signal when it reports this.
        connect(
            socket, &EventSocket::connectionLost, this,
            [this](int index) { onConnectionLost(index); }, Qt::QueuedConnection);
        sessions_.push_back(std::move(s));
    }
}

EventSocket* ConnectionPool::slot(int index) {
    if (index < 1 || index > slotCount())
        return nullptr;
    return &session(index).socket();
}

qint64 ConnectionPool::connectionBytesSent(int index) const {
    if (index < 0 || index > slotCount())
        return 0;
    return sessions_[size_t(index)]->bytesSent;
}

void ConnectionPool::slotAccepted(int index) {
    session(index).enter(Phase::AwaitingRequest, now(), deadlines_.requestMs);
}

void ConnectionPool::reclaimLostSlots() {
    for (int i = 1; i <= slotCount(); ++i) {
        ConnectionSession& s = session(i);
        const int state = s.socket().state();
        // A peer that only finished sending may still be taking its answer.
        if (state == EventSocket::Error || (state == EventSocket::Closing && !s.inFlight()))
            closeSlot(i);
    }
}

void ConnectionPool::onDataArrival(int index) {
    // Error boundary of a connection's events: whatever fails while a chunk is taken (a log that
    // cannot be written, an upload's file) closes this connection, and the server goes on.
    try {
        takeChunk(index);
    } catch (const std::exception&) {
        closeSlot(index);
    }
    // An upload's lines (its end is logged after its connection closes) are not left waiting.
    engine_.logs().flushServerLog();
}

void ConnectionPool::takeChunk(int index) {
    ConnectionSession& s = session(index);
    const QByteArray chunk = s.socket().getData();
    if (chunk.isEmpty())
        return;
    // Once a connection has its answer, what else it sends is no new request: the rest of its
    // headers, say. It is shown and logged as it came (bounded like any chunk), never parsed.
    if (s.phase() == Phase::Answering && !uploads_.keepsOpen(index)) {
        ActivityReport(engine_).request(chunk);
        return;
    }
    if (browserUploads_.owns(index)) {
        browserUploadStep(index, browserUploads_.feed(index, chunk));
        return;
    }
    const std::optional<QByteArray> request = uploads_.dispatch(index, chunk);
    if (uploads_.keepsOpen(index))
        s.enter(Phase::Uploading, now(), deadlines_.uploadIdleMs);
    if (request)
        browserUploadStep(index, browserUploads_.feed(index, *request));
}

void ConnectionPool::browserUploadStep(int index, const BrowserUploads::Step& step) {
    switch (step.kind) {
    case BrowserUploads::Step::NotMine:
        answer(index, step.bytes);
        return;
    case BrowserUploads::Step::Waiting:
        return; // the head's deadline is the request's
    case BrowserUploads::Step::Receiving:
        // Each piece of the body starts the upload's deadline again.
        session(index).enter(Phase::Uploading, now(), deadlines_.uploadIdleMs);
        return;
    case BrowserUploads::Step::Answered:
        sendOnSlot(index, step.bytes);
        answered(index);
        return;
    }
}

void ConnectionPool::answer(int index, const QByteArray& request) {
    ConnectionSession& s = session(index);
    const FileSender* before = s.sender.get();
    if (!HandleRequest(engine_, content_, s.socket(), request, s.sender)) {
        closeSlot(index); // nothing to answer with: the connection is not left waiting
        return;
    }
    if (s.sender && s.sender.get() != before)
        watchSender(index);
    answered(index);
}

void ConnectionPool::answered(int index) {
    ConnectionSession& s = session(index);
    s.enter(Phase::Answering, now(), deadlines_.readerIdleMs);
    // An answer already handed to the system in full (a page mostly is, at once) or one of no
    // bytes at all (an empty file) is done now.
    if (!s.inFlight())
        closeSlot(index);
}

void ConnectionPool::watchSender(int index) {
    FileSender* sender = session(index).sender.get();
    connect(sender, &FileSender::sent, this, [this, index](qint64 bytes) {
        // The file goes past the socket's own queue, so its progress is reported here.
        if (onSendProgress(index, bytes))
            onSendComplete(index);
    });
    connect(sender, &FileSender::failed, this, [this, index] { closeSlot(index); });
}

bool ConnectionPool::onSendProgress(int index, qint64 bytesSent) {
    ConnectionSession& s = session(index);
    s.bytesSent += bytesSent;
    if (s.phase() == Phase::Answering)
        s.extend(now(), deadlines_.readerIdleMs);
    if (s.sender)
        s.sender->pump();
    const qint64 remaining = s.socket().bytesQueued() + (s.sender ? s.sender->unqueued() : 0);
    if (remaining == 0)
        s.bytesSent = 0;
    emit bytesSentChanged(index, s.bytesSent);
    return remaining == 0;
}

void ConnectionPool::onSendComplete(int index) {
    ConnectionSession& s = session(index);
    // A download refilled the queue during the progress event just before: not complete.
    if (s.inFlight())
        return;
    s.sender.reset();
    // "BEGINTRANSFER" or "100 Continue" has gone: the upload goes on.
    if (uploads_.keepsOpen(index) || browserUploads_.owns(index))
        return;
    closeSlot(index);
}

void ConnectionPool::onConnectionLost(int index) {
    ConnectionSession& s = session(index);
    const int state = s.socket().state();
    if (state != EventSocket::Closing && state != EventSocket::Error)
        return;
    if (uploads_.keepsOpen(index)) {
        // The upload's sender went away before "END": take what arrived, then end the upload.
        onDataArrival(index);
        if (uploads_.keepsOpen(index))
            closeSlot(index);
        return;
    }
    // A form whose last bytes wait for their turn is answered once they are taken.
    if (state == EventSocket::Closing && browserUploads_.waiting(index))
        return;
    // A peer that has finished sending still gets the answer it is taking; otherwise nobody
    // is left to answer.
    if (state == EventSocket::Error || s.phase() != Phase::Answering || !s.inFlight())
        closeSlot(index);
}

void ConnectionPool::checkDeadlines() {
    const qint64 at = now();
    for (int i = 1; i <= slotCount(); ++i) {
        if (session(i).overdue(at))
            closeSlot(i);
    }
    reclaimLostSlots();
}

void ConnectionPool::closeSlot(int index) {
    if (index < 1 || index > slotCount())
        return;
    // What the connection left in the log is there before its peer sees the end.
    engine_.logs().flushServerLog();
    session(index).end();
    uploads_.connectionEnded(index);
    browserUploads_.connectionEnded(index);
}

void ConnectionPool::sendOnSlot(int index, const QByteArray& bytes) {
    EventSocket* socket = slot(index);
    if (!socket)
        return;
    // A download in flight waits until these bytes have left: the two never share the socket.
    if (FileSender* sender = session(index).sender.get())
        sender->pause();
    engine_.logs().flushServerLog();
    socket->sendData(bytes);
}

bool ConnectionPool::shareNameTaken(const QString& name) {
    return content_.shareNameTaken(name);
}

void ConnectionPool::fileReceived(const QString& name) {
    content_.fileReceived(name);
}

void ConnectionPool::resumeLater(int index) {
    QTimer::singleShot(0, this, [this, index] {
        if (!browserUploads_.owns(index))
            return; // ended meanwhile
        try {
            browserUploadStep(index, browserUploads_.feed(index, QByteArray()));
        } catch (const std::exception&) {
            closeSlot(index);
        }
        engine_.logs().flushServerLog();
    });
}
