#pragma once

#include "ServerProbe.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <deque>

class RequestLog;
class ServerRegistry;

// Tests every listed server at a fixed interval and tells the registry how each test went. At
// most MaxInFlight tests run at once; the rest wait for a free place. A server whose test is
// running or waiting is not queued again, and a test that failed for lack of local resources
// does not count against the server.
class HealthChecks : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxInFlight = 256;

    HealthChecks(ServerRegistry& registry, RequestLog& log, int intervalSeconds,
                 QObject* parent = nullptr);

    // A round now, then one every interval.
    void start();

private:
    void round();
    void startWaiting();
    void recorded(const QString& address, ServerProbe::Outcome outcome, const QString& reason);

    ServerRegistry& registry_;
    RequestLog& log_;
    QTimer timer_;
    QSet<QString> pending_; // running or waiting
    std::deque<QString> waiting_;
    int running_ = 0;
};
