#include "HealthChecks.h"

#include "Clock.h"
#include "RequestLog.h"

#include <QRandomGenerator>

namespace {
// How often due servers are looked for when nothing else asks.
constexpr int kTickMs = 250;
// Claims are made in batches of at least this many free places (or when none runs).
constexpr int kMinBatch = 16;
// After a local failure or a failed store, claims rest this long.
constexpr int kPauseMs = 2000;
// Outcomes wait at most this long, or until this many have gathered, to be written together.
constexpr int kRecordWithinMs = 100;
constexpr int kRecordBatch = 128;
// Lines about the same trouble at most this often.
constexpr int kNoteEveryMs = 10000;
} // namespace

HealthChecks::HealthChecks(ServerStore& store, RequestLog& log, int intervalSeconds,
                           QObject* parent)
    : QObject(parent), store_(store), log_(log), intervalMs_(qint64(intervalSeconds) * 1000) {
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &HealthChecks::claim);
    soon_.setSingleShot(true);
    soon_.setInterval(0);
    connect(&soon_, &QTimer::timeout, this, &HealthChecks::claim);
    window_.setInterval(int(intervalMs_));
    connect(&window_, &QTimer::timeout, this, [this] { last_ = std::exchange(current_, {}); });
    recordSoon_.setSingleShot(true);
    recordSoon_.setInterval(kRecordWithinMs);
    connect(&recordSoon_, &QTimer::timeout, this, &HealthChecks::record);
}

void HealthChecks::start() {
    tick_.start();
    window_.start();
    claim();
}

void HealthChecks::claimSoon() {
    if (!soon_.isActive())
        soon_.start();
}

qint64 HealthChecks::nextTestFrom(qint64 now) const {
    // Up to a tenth earlier, so servers that registered together drift apart over the rounds.
    return now + intervalMs_ - qint64(QRandomGenerator::global()->bounded(intervalMs_ / 10 + 1));
}

void HealthChecks::pause(const QString& why) {
    const qint64 now = Clock::current().steadyMs();
    pausedAt_ = now;
    if (!notedAt_ || now - *notedAt_ >= kNoteEveryMs) {
        notedAt_ = now;
        log_.note(why);
    }
}

void HealthChecks::claim() {
    if (pausedAt_ && Clock::current().steadyMs() - *pausedAt_ < kPauseMs)
        return;
    pausedAt_.reset();
    const int free = MaxInFlight - running_;
    if (free < kMinBatch && running_ > 0)
        return;
    const qint64 now = Clock::current().epochMs();
    const QStringList due = store_.claimDue(free, now, now + HoldMs);
    if (due.isEmpty() && !store_.lastError().isEmpty())
        return pause(QStringLiteral("could not read the servers due for a test: ") +
                     store_.lastError());
    moreDue_ = due.size() == free;
    for (const QString& address : due) {
        ++running_;
        auto* probe = new ServerProbe(address, this);
        connect(probe, &ServerProbe::finished, this,
                [this, address](ServerProbe::Outcome outcome, const QString& reason) {
                    finished(address, outcome, reason);
                });
    }
}

void HealthChecks::finished(const QString& address, ServerProbe::Outcome outcome,
                            const QString& reason) {
    --running_;
    const qint64 now = Clock::current().epochMs();
    if (outcome == ServerProbe::Outcome::LocalFailure) {
        // Nothing is written: the claim runs out by itself and the server is tested again then.
        pause(QStringLiteral("could not test ") + address + QStringLiteral(": ") + reason +
              QStringLiteral("; not counted against it"));
        return;
    }
    const bool answered = outcome == ServerProbe::Outcome::Answered;
    for (Figures* figures : {&current_, &total_}) {
        ++figures->tests;
        figures->failed += answered ? 0 : 1;
    }
    results_.append({address, answered, nextTestFrom(now)});
    reasons_.append(reason);
    if (results_.size() >= kRecordBatch)
        record();
    else if (!recordSoon_.isActive())
        recordSoon_.start();
    if (moreDue_ || running_ == 0)
        claimSoon();
}

void HealthChecks::record() {
    recordSoon_.stop();
    const QList<ServerStore::TestResult> results = std::exchange(results_, {});
    const QStringList reasons = std::exchange(reasons_, {});
    const QList<ServerStore::Recorded> recorded = store_.recordTests(results);
    bool anyDropped = false;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const QString& address = results[i].address;
        switch (recorded.value(i, ServerStore::Recorded::Failed)) {
        case ServerStore::Recorded::Dropped:
            log_.note(QStringLiteral("dropped ") + address + QStringLiteral(" after ") +
                      QString::number(ServerStore::FailuresToDrop) +
                      QStringLiteral(" failed tests in a row: ") + reasons[i]);
            anyDropped = true;
            break;
        case ServerStore::Recorded::Failed:
            pause(QStringLiteral("could not record the test of ") + address + QStringLiteral(": ") +
                  store_.lastError());
            break;
        case ServerStore::Recorded::Kept:
        case ServerStore::Recorded::NotHeld:
            break;
        }
    }
    if (anyDropped)
        emit dropped();
}
