#pragma once

#include "DirectoryLimits.h"
#include "EventSocket.h"
#include "FileSender.h"
#include "PhaseDeadline.h"
#include "RequestHead.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class DirectoryRoutes;
class LingeringCloses;
class RequestLog;
struct HttpReply;

// One client connection of the directory: it reads one request head (bounded in size and
// time), asks the routes for the answer, sends it with "Connection: close" and ends. Whatever
// the peer sends after its head is ignored; the lingering close discards it. A file answer goes
// out as the connection drains (FileSender), so a large file costs no memory; it ends when the
// peer takes nothing for as long as a reader may stay idle.
class DirectoryConnection : public QObject {
    Q_OBJECT
public:
    DirectoryConnection(const DirectoryRoutes& routes, RequestLog& log,
                        const DirectoryLimits& limits, LingeringCloses& lingering,
                        QObject* parent = nullptr);

    // Takes over the pending connection of the listener's request.
    bool accept(qintptr requestId);

    // Still reading its request: such a connection gives way first when there are too many.
    bool isReading() const { return deadline_.phase() == Phase::Reading; }
    bool overdue() const;
    // Past its deadline: answered with a timeout page when part of a request has arrived.
    void expire();
    // Closed unanswered to make room for a new connection.
    void drop();

signals:
    // The connection has ended; its owner deletes it.
    void finished(DirectoryConnection* connection);

private:
    enum class Phase { Reading, Answering, Sending, Done };

    void onData();
    void onLost();
    void dispatch(const RequestHead& head);
    void answer(const HttpReply& reply);
    void answerWithFile(const HttpReply& reply);
    void finish();

    const DirectoryRoutes& routes_;
    RequestLog& log_;
    const DirectoryLimits& limits_;
    EventSocket socket_;
    PhaseDeadline<Phase> deadline_{Phase::Done};
    RequestHeadReader head_;
    QByteArray requestLine_;
    QString peer_;
    bool headOnly_ = false;
    std::unique_ptr<FileSender> file_; // the file being sent
};
