#include "HealthChecks.h"

#include "RequestLog.h"
#include "ServerStore.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {
// How often due servers are looked for when nothing else asks.
constexpr int kTickMs = 250;
// Claims are made in batches of at least this many free places (or when none runs).
constexpr int kMinBatch = 16;
// After a local failure or a failed store: claims rest, and the server is due again, this long.
constexpr int kPauseMs = 2000;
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
    paused_.start();
    if (!lastNote_.isValid() || lastNote_.elapsed() >= kNoteEveryMs) {
        lastNote_.start();
        log_.note(why);
    }
}

void HealthChecks::claim() {
    if (paused_.isValid() && paused_.elapsed() < kPauseMs)
        return;
    paused_.invalidate();
    const int free = MaxInFlight - running_;
    if (free < kMinBatch && running_ > 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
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
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (outcome == ServerProbe::Outcome::LocalFailure) {
        store_.release(address, now + kPauseMs);
        pause(QStringLiteral("could not test ") + address + QStringLiteral(": ") + reason +
              QStringLiteral("; not counted against it"));
        return;
    }
    const bool answered = outcome == ServerProbe::Outcome::Answered;
    for (Figures* figures : {&current_, &total_}) {
        ++figures->tests;
        figures->failed += answered ? 0 : 1;
    }
    switch (store_.recordTest(address, answered, nextTestFrom(now))) {
    case ServerStore::Recorded::Dropped:
        log_.note(QStringLiteral("dropped ") + address + QStringLiteral(" after ") +
                  QString::number(ServerStore::FailuresToDrop) +
                  QStringLiteral(" failed tests in a row: ") + reason);
        emit dropped();
        break;
    case ServerStore::Recorded::Failed:
        pause(QStringLiteral("could not record the test of ") + address + QStringLiteral(": ") +
              store_.lastError());
        break;
    case ServerStore::Recorded::Kept:
    case ServerStore::Recorded::NotHeld:
        break;
    }
    if (moreDue_ || running_ == 0)
        claimSoon();
}
