#include "HealthChecks.h"

#include "RequestLog.h"
#include "ServerRegistry.h"

HealthChecks::HealthChecks(ServerRegistry& registry, RequestLog& log, int intervalSeconds,
                           QObject* parent)
    : QObject(parent), registry_(registry), log_(log) {
    timer_.setInterval(intervalSeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, &HealthChecks::round);
}

void HealthChecks::start() {
    timer_.start();
    round();
}

void HealthChecks::round() {
    for (const QString& address : registry_.addresses()) {
        if (pending_.contains(address))
            continue;
        pending_.insert(address);
        waiting_.push_back(address);
    }
    startWaiting();
}

void HealthChecks::startWaiting() {
    while (running_ < MaxInFlight && !waiting_.empty()) {
        const QString address = waiting_.front();
        waiting_.pop_front();
        ++running_;
        auto* probe = new ServerProbe(address, this);
        connect(probe, &ServerProbe::finished, this,
                [this, address](ServerProbe::Outcome outcome, const QString& reason) {
                    --running_;
                    pending_.remove(address);
                    recorded(address, outcome, reason);
                    startWaiting();
                });
    }
}

void HealthChecks::recorded(const QString& address, ServerProbe::Outcome outcome,
                            const QString& reason) {
    if (outcome == ServerProbe::Outcome::LocalFailure) {
        log_.note(QStringLiteral("could not test ") + address + QStringLiteral(": ") + reason +
                  QStringLiteral("; not counted against it"));
        return;
    }
    if (registry_.recordTest(address, outcome == ServerProbe::Outcome::Answered))
        log_.note(QStringLiteral("dropped ") + address + QStringLiteral(" after ") +
                  QString::number(ServerRegistry::FailuresToDrop) +
                  QStringLiteral(" failed tests in a row: ") + reason);
}
