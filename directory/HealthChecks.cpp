#include "HealthChecks.h"

#include "RequestLog.h"
#include "ServerProbe.h"
#include "ServerRegistry.h"

HealthChecks::HealthChecks(ServerRegistry& registry, QNetworkAccessManager& network,
                           RequestLog& log, int intervalSeconds, QObject* parent)
    : QObject(parent), registry_(registry), network_(network), log_(log) {
    timer_.setInterval(intervalSeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, &HealthChecks::round);
}

void HealthChecks::start() {
    timer_.start();
    round();
}

void HealthChecks::round() {
    for (const QString& address : registry_.addresses()) {
        if (running_.contains(address))
            continue;
        running_.insert(address);
        auto* probe = new ServerProbe(network_, address, this);
        connect(probe, &ServerProbe::finished, this,
                [this, address](bool answered, const QString& reason) {
                    running_.remove(address);
                    recorded(address, answered, reason);
                });
    }
}

void HealthChecks::recorded(const QString& address, bool answered, const QString& reason) {
    if (registry_.recordTest(address, answered))
        log_.note(QStringLiteral("dropped ") + address + QStringLiteral(" after ") +
                  QString::number(ServerRegistry::FailuresToDrop) +
                  QStringLiteral(" failed tests in a row: ") + reason);
}
