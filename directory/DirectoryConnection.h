#pragma once

#include "EventSocket.h"
#include "HttpLimits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>

#include <memory>

class DirectoryRoutes;
class LingeringCloses;
class RequestLog;
struct HttpReply;
struct HttpRequestHead;

// One client connection of the directory: it reads one request head (bounded in size and
// time), asks the routes for the answer, sends it with "Connection: close" and ends. Whatever
// the peer sends after its head is ignored; the lingering close discards it. A file answer is
// read piece by piece as the connection drains, so a large file costs little memory; it ends
// when the peer takes nothing for as long as an answer may take.
class DirectoryConnection : public QObject {
    Q_OBJECT
public:
    DirectoryConnection(const DirectoryRoutes& routes, RequestLog& log, const HttpLimits& limits,
                        LingeringCloses& lingering, QObject* parent = nullptr);

    // Takes over the pending connection of the listener's request.
    bool accept(qintptr requestId);

    // Still reading its request: such a connection gives way first when there are too many.
    bool isReading() const { return phase_ == Phase::Reading; }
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
    void dispatch(const HttpRequestHead& head);
    void answer(const HttpReply& reply);
    void answerWithFile(const HttpReply& reply);
    void sendMore();
    void finish();
    void enter(Phase phase, int allowedMs);

    const DirectoryRoutes& routes_;
    RequestLog& log_;
    const HttpLimits& limits_;
    EventSocket socket_;
    Phase phase_ = Phase::Reading;
    QElapsedTimer since_;
    int allowedMs_ = 0;
    QByteArray received_;
    QByteArray requestLine_;
    QString peer_;
    bool headOnly_ = false;
    std::unique_ptr<QFile> file_; // the file being sent
};
