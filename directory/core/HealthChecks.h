#pragma once

#include "ServerProbe.h"
#include "ServerStore.h"

#include <QObject>
#include <QTimer>

#include <optional>

class RequestLog;

// Tests the servers of the store as they fall due, each about once an interval, and records the
// outcomes there. It claims servers in batches, at most MaxInFlight tests at once, so the work
// is spread over the interval and neither descriptors nor memory grow with the number of
// servers. A server whose test fails twice in a row is dropped. A test this side could not make
// (no descriptor, no local port) says nothing about the server: nothing is recorded, its claim
// runs out and it is tested again then, and claims pause a moment.
class HealthChecks : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxInFlight = 256;
    // A claim outlives the test's own deadline, so only a dead node's claims run out.
    static constexpr int HoldMs = ServerProbe::TimeoutMs + 5000;

    struct Figures {
        qint64 tests = 0;
        qint64 failed = 0;
    };

    HealthChecks(ServerStore& store, RequestLog& log, int intervalSeconds,
                 QObject* parent = nullptr);

    void start();
    int running() const { return running_; }
    // Tests this node finished in the last whole interval, in the one under way, and since
    // it started.
    Figures lastInterval() const { return last_; }
    Figures thisInterval() const { return current_; }
    Figures sinceStart() const { return total_; }

signals:
    // A server was dropped.
    void dropped();

private:
    void claim();
    void claimSoon();
    void finished(const QString& address, ServerProbe::Outcome outcome, const QString& reason);
    void record();
    void pause(const QString& why);
    qint64 nextTestFrom(qint64 now) const;

    ServerStore& store_;
    RequestLog& log_;
    qint64 intervalMs_;
    QTimer tick_;
    QTimer soon_;
    QTimer window_;
    QTimer recordSoon_;
    QList<ServerStore::TestResult> results_; // finished, not yet written
    QStringList reasons_;                    // of the failed ones among them
    std::optional<qint64> pausedAt_;         // while claims pause (the clock's steady time)
    std::optional<qint64> notedAt_;
    int running_ = 0;
    bool moreDue_ = false;
    Figures last_;
    Figures current_;
    Figures total_;
};
