#include "ConnectionPool.h"

#include "ActivityReport.h"
#include "BanList.h"
#include "RequestHandler.h"
#include "ServedContent.h"
#include "ServerEngine.h"

#include <exception>

namespace {
const QString fullPage = QStringLiteral("full.htm");
} // namespace

ConnectionPool::ConnectionPool(ServerEngine& engine, ServedContent& content, QObject* parent)
    : QObject(parent), engine_(engine), content_(content), slots_(1), rejected_(-1),
      uploads_(engine, *this) {
    connect(&engine_.listener(), &EventSocket::connectionRequest, this,
            [this](int, qintptr requestId) { onConnectionRequest(requestId); });
    // The overflow socket only answers; whatever its peer sends is read and dropped.
    connect(&rejected_, &EventSocket::dataArrival, this, [this] { rejected_.getData(); });
}

ConnectionPool::~ConnectionPool() {
    for (int i = 1; i <= slotCount(); ++i)
        closeSlot(i);
}

void ConnectionPool::createSlots(int count) {
    for (int i = slotCount() + 1; i <= count; ++i) {
        Slot s;
        s.socket = std::make_unique<EventSocket>(i);
        EventSocket* socket = s.socket.get();
        connect(socket, &EventSocket::dataArrival, this,
                [this](int index, qint64) { onDataArrival(index); });
        connect(socket, &EventSocket::sendProgress, this,
                [this](int index, qint64 sent, qint64) { onSendProgress(index, sent); });
        connect(socket, &EventSocket::sendComplete, this,
                [this](int index) { onSendComplete(index); });
        // From the event loop: the socket is still inside its own signal when it reports this.
        connect(
            socket, &EventSocket::connectionLost, this, [this] { endLostUpload(); },
            Qt::QueuedConnection);
        slots_.push_back(std::move(s));
    }
}

EventSocket* ConnectionPool::slot(int index) {
    if (index < 1 || index > slotCount())
        return nullptr;
    return slots_[size_t(index)].socket.get();
}

void ConnectionPool::loadBanList() {
    banList_ = BanList::load(engine_.programFile(QStringLiteral("banlist.dat")));
}

qint64 ConnectionPool::connectionBytesSent(int index) const {
    if (index < 0 || index > slotCount())
        return 0;
    return slots_[size_t(index)].bytesSent;
}

void ConnectionPool::onConnectionRequest(qintptr requestId) {
    // Slots whose peer went away or that failed are reclaimed first.
    for (int i = 1; i <= slotCount(); ++i) {
        const int state = slots_[size_t(i)].socket->state();
        if (state == EventSocket::Closing || state == EventSocket::Error)
            closeSlot(i);
    }
    for (int i = 1; i <= slotCount(); ++i) {
        if (slots_[size_t(i)].socket->state() == EventSocket::Closed) {
            acceptOn(i, requestId);
            return;
        }
    }
    answerOverflow(requestId);
}

void ConnectionPool::acceptOn(int index, qintptr requestId) {
    EventSocket& socket = *slots_[size_t(index)].socket;
    const QString requester = engine_.listener().remoteHostIP();
    if (!socket.accept(requestId))
        return;
    try {
        ActivityReport report(engine_);
        report.connected(requester);
        if (BanList::contains(banList_, socket.remoteHostIP())) {
            closeSlot(index);
            report.banned();
        }
    } catch (const std::exception&) {
        closeSlot(index);
    }
}

void ConnectionPool::answerOverflow(qintptr requestId) {
    if (rejected_.state() != EventSocket::Closed)
        rejected_.close();
    try {
        if (!content_.pageExists(fullPage))
            return;
        const QByteArray text = content_.pageText(fullPage, QByteArray());
        if (rejected_.accept(requestId))
            SendPage(rejected_, text);
    } catch (const std::exception&) {
        rejected_.close();
    }
}

void ConnectionPool::onDataArrival(int index) {
    Slot& s = slots_[size_t(index)];
    const QByteArray chunk = s.socket->getData();
    if (chunk.isEmpty())
        return;
    // Once a connection has its answer, what else it sends is no new request.
    if (s.answered && !uploads_.keepsOpen(index))
        return;
    try {
        const std::optional<QByteArray> request = uploads_.dispatch(index, chunk);
        const FileSender* before = s.sender.get();
        if (!request || !HandleRequest(engine_, content_, *s.socket, *request, s.sender))
            return;
        s.answered = true;
        if (s.sender && s.sender.get() != before)
            watchSender(index);
        // An answer of no bytes at all (an empty file) brings no completion event: done now.
        if (s.socket->bytesQueued() == 0 && (!s.sender || s.sender->allQueued()))
            closeSlot(index);
    } catch (const std::exception&) {
        closeSlot(index);
    }
}

void ConnectionPool::watchSender(int index) {
    FileSender* sender = slots_[size_t(index)].sender.get();
    connect(sender, &FileSender::sent, this, [this, index](qint64 bytes) {
        // The file goes past the socket's own queue, so its progress is reported here.
        if (onSendProgress(index, bytes))
            onSendComplete(index);
    });
    connect(sender, &FileSender::failed, this, [this, index] { closeSlot(index); });
}

bool ConnectionPool::onSendProgress(int index, qint64 bytesSent) {
    Slot& s = slots_[size_t(index)];
    s.bytesSent += bytesSent;
    if (s.sender)
        s.sender->pump();
    const qint64 remaining = s.socket->bytesQueued() + (s.sender ? s.sender->unqueued() : 0);
    if (remaining == 0)
        s.bytesSent = 0;
    emit bytesSentChanged(index, s.bytesSent);
    return remaining == 0;
}

void ConnectionPool::onSendComplete(int index) {
    Slot& s = slots_[size_t(index)];
    // A download refilled the queue during the progress event just before: not complete.
    if (s.socket->bytesQueued() > 0 || (s.sender && !s.sender->allQueued()))
        return;
    s.sender.reset();
    if (uploads_.keepsOpen(index))
        return;
    closeSlot(index);
}

void ConnectionPool::closeSlot(int index) {
    if (index < 1 || index > slotCount())
        return;
    Slot& s = slots_[size_t(index)];
    s.sender.reset();
    s.answered = false;
    s.bytesSent = 0;
    s.socket->close();
    uploads_.connectionEnded(index);
}

void ConnectionPool::endLostUpload() {
    const int index = uploads_.state().slot;
    if (!uploads_.state().receiving || index < 1 || index > slotCount())
        return;
    EventSocket& socket = *slots_[size_t(index)].socket;
    const int state = socket.state();
    if (state != EventSocket::Closing && state != EventSocket::Error)
        return;
    onDataArrival(index); // whatever arrived before the peer went away
    if (uploads_.keepsOpen(index))
        closeSlot(index);
}

void ConnectionPool::sendOnSlot(int index, const QByteArray& bytes) {
    EventSocket* socket = slot(index);
    if (!socket)
        return;
    // A download in flight waits until these bytes have left: the two never share the socket.
    if (FileSender* sender = slots_[size_t(index)].sender.get())
        sender->pause();
    socket->sendData(bytes);
}

void ConnectionPool::reloadShareFolder() {
    content_.reloadShareFolder();
}
