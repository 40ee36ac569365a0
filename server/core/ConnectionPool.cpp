#include "ConnectionPool.h"

#include "ActivityReport.h"
#include "PeerLoss.h"
#include "Persistence.h"
#include "RequestHandler.h"
#include "ServedContent.h"
#include "ServerLogs.h"
#include "ServerRoutes.h"
#include "StatusAnswers.h"

#include <exception>
#include <stdexcept>
#include <utility>

using Phase = ConnectionSession::Phase;

ConnectionPool::ConnectionPool(EventSocket& listener, const ProgramFolders& folders,
                               ServerLogs& logs, const UploadParts& uploads,
                               UserInteraction& interaction, ServedContent& content,
                               QObject* parent)
    : QObject(parent), logs_(logs), parts_(uploads), content_(content),
      admission_(listener, folders, uploads.report, content, *this),
      uploads_(uploads, interaction, *this), browserUploads_(uploads, *this),
      tusUploads_(uploads, *this), dav_(uploads, content, *this) {
    sessions_.push_back(std::make_unique<ConnectionSession>());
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
        auto s = std::make_unique<ConnectionSession>();
        EventSocket* socket = &s->socket();
        socket->setLingering(&lingering_);
        connect(socket, &EventSocket::dataArrival, this, [this, i] { onDataArrival(i); });
        connect(socket, &EventSocket::sendProgress, this,
                [this, i](qint64 sent) { onSendProgress(i, sent); });
        connect(socket, &EventSocket::sendComplete, this, [this, i] { onSendComplete(i); });
        // From the event loop: the socket is still inside its own signal when it reports this.
        connect(
            socket, &EventSocket::connectionLost, this, [this, i] { onConnectionLost(i); },
            Qt::QueuedConnection);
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

int ConnectionPool::idlePersistentSlot() const {
    int longest = 0;
    for (int i = 1; i <= slotCount(); ++i) {
        const ConnectionSession& s = *sessions_[size_t(i)];
        if (s.idlePersistent() &&
            (longest == 0 || s.deadline() < sessions_[size_t(longest)]->deadline()))
            longest = i;
    }
    return longest;
}

void ConnectionPool::reclaimLostSlots() {
    for (int i = 1; i <= slotCount(); ++i) {
        ConnectionSession& s = session(i);
        if (EndsWithItsPeer(s.socket().state(), s.inFlight()))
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
    logs_.flushServerLog();
}

void ConnectionPool::takeChunk(int index) {
    ConnectionSession& s = session(index);
    const QByteArray chunk = s.socket().getData();
    if (chunk.isEmpty())
        return;
    if (s.phase() == Phase::Answering && !uploads_.keepsOpen(index)) {
        // A persistent connection's next requests wait until this answer has gone, so that
        // answers leave in the order of their requests; a client that sends more ahead than one
        // head may hold gets no further answer on this connection.
        if (s.keepAlive && s.pipelined.size() + chunk.size() <= ConnectionSession::HeadLimit) {
            s.pipelined += chunk;
            return;
        }
        s.keepAlive = false;
        // What a closing connection sends after its request is no new request: the rest of a
        // body, say. It is shown and logged as it came (bounded like any chunk), never parsed.
        parts_.report.request(chunk);
        return;
    }
    if (s.body) {
        bodyStep(index, *s.body, s.body->feed(index, chunk));
        return;
    }
    // The peer protocol's commands open a connection; inside an HTTP head, or on a connection
    // kept open after an answer, they are just text.
    if ((!s.head.isEmpty() || s.requestsServed > 0) && !uploads_.keepsOpen(index))
        return readHead(index, chunk);
    const std::optional<QByteArray> request = uploads_.dispatch(index, chunk);
    if (uploads_.keepsOpen(index))
        s.enter(Phase::Uploading, now(), deadlines_.uploadIdleMs);
    if (request)
        readHead(index, *request);
}

void ConnectionPool::readHead(int index, const QByteArray& bytes) {
    ConnectionSession& s = session(index);
    RequestHeadReader& reader = s.head;
    // The next request on a persistent connection has begun: it has as long as a first one.
    if (reader.isEmpty() && s.requestsServed > 0)
        s.enter(Phase::AwaitingRequest, now(), deadlines_.requestMs);
    const RequestHead head = reader.feed(bytes);
    switch (head.status) {
    case RequestHead::Status::Incomplete:
        return; // the request's deadline runs
    case RequestHead::Status::TooLarge:
        return refuse(index, 431);
    case RequestHead::Status::Malformed:
        return refuse(index, 400);
    case RequestHead::Status::Complete:
        break;
    }
    route(index, head, reader.takeRest());
}

void ConnectionPool::refuse(int index, int status) {
    ConnectionSession& s = session(index);
    parts_.report.request(s.head.received());
    s.head.clear();
    sendOnSlot(index, StatusAnswer(status));
    answered(index);
}

void ConnectionPool::route(int index, const RequestHead& head, const QByteArray& rest) {
    ConnectionSession& s = session(index);
    // The request is in the log before its answer leaves.
    parts_.report.requestToAnswer(head.text);
    const RouteDecision decision = DecideServerRoute(head);
    // Only an answer that leaves nothing of its request unread can be followed by another.
    const bool takesBody =
        decision.kind == RouteDecision::Kind::Route && decision.route != ServerRoute::Site;
    // A client that has finished sending has no next request either.
    s.keepAlive = !takesBody && !HasRequestBody(head) && WantsPersistentConnection(head) &&
                  s.requestsServed + 1 < deadlines_.maxRequestsPerConnection &&
                  s.socket().state() == EventSocket::State::Connected;
    if (s.keepAlive)
        s.pipelined = rest;
    else if (!takesBody && !rest.isEmpty())
        parts_.report.request(rest); // no request of its own: shown as it came
    // A client that asked for the end of the connection and sent all it had sends no more.
    else if (!takesBody && !HasRequestBody(head) && AsksToClose(head))
        s.socket().expectNothingMore();
    switch (decision.kind) {
    case RouteDecision::Kind::NotImplemented:
        return sendAnswer(index, {StatusAnswer(501), {}, {}, {}}, head);
    case RouteDecision::Kind::NotAllowed:
        return sendAnswer(index, {StatusAnswer(405, decision.allow), {}, {}, {}}, head);
    case RouteDecision::Kind::Options:
        return sendAnswer(index, {OptionsAnswer(decision.allow), {}, {}, {}}, head);
    case RouteDecision::Kind::Route:
        break;
    }
    switch (decision.route) {
    case ServerRoute::Site: {
        std::optional<RouteAnswer> answer =
            AnswerSiteRequest(parts_.counters, parts_.report, content_, s.socket(), head);
        if (!answer)
            return closeSlot(index); // nothing to answer with: the connection is not left waiting
        return sendAnswer(index, std::move(*answer), head);
    }
    case ServerRoute::PutUpload:
    case ServerRoute::FormUpload:
    case ServerRoute::Tus:
    case ServerRoute::Dav: {
        BodyRoute& taker = bodyRoute(decision.route);
        return bodyStep(index, taker, taker.start(index, head, rest));
    }
    }
}

BodyRoute& ConnectionPool::bodyRoute(ServerRoute route) {
    switch (route) {
    case ServerRoute::PutUpload:
    case ServerRoute::FormUpload:
        return browserUploads_;
    case ServerRoute::Tus:
        return tusUploads_;
    case ServerRoute::Dav:
        return dav_;
    case ServerRoute::Site:
        break;
    }
    throw std::logic_error("the route takes no request body");
}

void ConnectionPool::bodyStep(int index, BodyRoute& route, BodyRoute::Step step) {
    ConnectionSession& s = session(index);
    switch (step.kind) {
    case BodyRoute::Step::Receiving:
        s.body = &route;
        // Each piece of the body starts the upload's deadline again.
        s.enter(Phase::Uploading, now(), deadlines_.uploadIdleMs);
        return;
    case BodyRoute::Step::Answered:
        s.body = nullptr;
        sendOnSlot(index, step.bytes);
        if (step.producer) {
            s.sender = std::make_unique<ChunkedSender>(s.socket(), std::move(step.producer));
            watchSender(index);
        }
        answered(index);
        return;
    }
}

void ConnectionPool::sendAnswer(int index, RouteAnswer&& answer, const RequestHead& request) {
    ConnectionSession& s = session(index);
    // A HEAD gets the head of the GET answer: no body, and nothing counted.
    const bool headOnly = request.method == "HEAD";
    const QByteArray head = s.keepAlive ? PersistentHead(answer.head) : answer.head;
    s.socket().sendData(headOnly ? head : head + answer.body);
    if (!headOnly) {
        if (answer.file) {
            s.sender = std::move(answer.file);
            watchSender(index);
        }
        if (answer.delivered)
            answer.delivered();
    }
    answered(index);
}

void ConnectionPool::answered(int index) {
    ConnectionSession& s = session(index);
    s.enter(Phase::Answering, now(), deadlines_.readerIdleMs);
    // An answer already handed to the system in full (a page mostly is, at once) or one of no
    // bytes at all (an empty file) is done now.
    if (!s.inFlight())
        answerDone(index);
}

void ConnectionPool::answerDone(int index) {
    ConnectionSession& s = session(index);
    // The socket and the file sender may both report the same end.
    if (s.phase() != Phase::Answering)
        return;
    // A client that has finished sending has no next request.
    if (!s.keepAlive || s.socket().state() != EventSocket::State::Connected)
        return closeSlot(index);
    s.sender.reset();
    s.bytesSent = 0;
    s.keepAlive = false;
    ++s.requestsServed;
    s.enter(Phase::AwaitingRequest, now(), deadlines_.keepAliveIdleMs);
    emit bytesSentChanged(index, 0);
    // Requests that came while the answer went out are taken now, in order.
    const QByteArray next = std::exchange(s.pipelined, {});
    if (!next.isEmpty())
        readHead(index, next);
}

void ConnectionPool::watchSender(int index) {
    BodySender* sender = session(index).sender.get();
    connect(sender, &BodySender::sent, this, [this, index](qint64 bytes) {
        // The file goes past the socket's own queue, so its progress is reported here.
        if (onSendProgress(index, bytes))
            onSendComplete(index);
    });
    connect(sender, &BodySender::failed, this, [this, index] { closeSlot(index); });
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
    if (uploads_.keepsOpen(index) || s.body)
        return;
    answerDone(index);
}

void ConnectionPool::onConnectionLost(int index) {
    ConnectionSession& s = session(index);
    const EventSocket::State state = s.socket().state();
    if (state != EventSocket::State::Closing && state != EventSocket::State::Error)
        return;
    if (uploads_.keepsOpen(index)) {
        // The upload's sender went away before "END": take what arrived, then end the upload.
        onDataArrival(index);
        if (uploads_.keepsOpen(index))
            closeSlot(index);
        return;
    }
    // A body whose last bytes wait for their turn is answered once they are taken.
    if (state == EventSocket::State::Closing && s.resumePending)
        return;
    if (EndsWithItsPeer(state, s.phase() == Phase::Answering && s.inFlight()))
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
    logs_.flushServerLog();
    ConnectionSession& s = session(index);
    if (s.body)
        s.body->connectionEnded(index);
    s.end();
    uploads_.connectionEnded(index);
}

void ConnectionPool::sendOnSlot(int index, const QByteArray& bytes) {
    EventSocket* socket = slot(index);
    if (!socket)
        return;
    // A download in flight waits until these bytes have left: the two never share the socket.
    if (BodySender* sender = session(index).sender.get())
        sender->pause();
    logs_.flushServerLog();
    socket->sendData(bytes);
}

bool ConnectionPool::shareNameTaken(const QString& name) {
    return content_.shareNameTaken(name);
}

void ConnectionPool::fileReceived(const QString& name) {
    content_.fileReceived(name);
}

void ConnectionPool::resumeLater(int index) {
    ConnectionSession& s = session(index);
    if (std::exchange(s.resumePending, true))
        return;
    QTimer::singleShot(0, this, [this, index] {
        ConnectionSession& resumed = session(index);
        // Ended meanwhile (then the flag went with the connection), or resumed already.
        if (!std::exchange(resumed.resumePending, false) || !resumed.body)
            return;
        // The same error boundary as a chunk's arrival.
        try {
            bodyStep(index, *resumed.body, resumed.body->feed(index, QByteArray()));
        } catch (const std::exception&) {
            closeSlot(index);
        }
        logs_.flushServerLog();
    });
}

QString ConnectionPool::peerAddressOf(int index) const {
    if (index < 1 || index > slotCount())
        return {};
    return sessions_[size_t(index)]->socket().remoteHostIP();
}
