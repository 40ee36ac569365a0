#include "DirectoryService.h"

#include "AtomicFile.h"
#include "ListPage.h"
#include "RequestLog.h"
#include "ServerListFile.h"
#include "ServerProbe.h"

#include <QDir>

DirectoryService::DirectoryService(const QString& dataFolder, int checkSeconds, RequestLog& log,
                                   QObject* parent)
    : QObject(parent), dataFolder_(dataFolder), log_(log), checks_(registry_, log, checkSeconds),
      template_(ListPageTemplate()) {
    connect(&registry_, &ServerRegistry::changed, this, [this] {
        QString error;
        if (!publish(&error))
            log_.note(QStringLiteral("could not save the list: ") + error);
    });
}

QString DirectoryService::dataFile(const QString& name) const {
    return dataFolder_ + QLatin1Char('/') + name;
}

bool DirectoryService::start(QString* error) {
    if (!QDir().mkpath(dataFolder_)) {
        *error = dataFolder_ + QStringLiteral(": the folder cannot be made");
        return false;
    }
    int skipped = 0;
    registry_.restore(LoadServerListFile(dataFile(QStringLiteral("servers.dat")), &skipped));
    if (skipped > 0)
        log_.note(QStringLiteral("skipped ") + QString::number(skipped) +
                  QStringLiteral(" lines of servers.dat that are no server address or repeat one"));
    if (!publish(error))
        return false;
    checks_.start();
    return true;
}

bool DirectoryService::publish(QString* error) {
    page_ = BuildListPage(template_, registry_.addresses());
    return SaveServerListFile(dataFile(QStringLiteral("servers.dat")), registry_.addresses(),
                              error) &&
           WriteFileAtomically(dataFile(QStringLiteral("list.htm")), page_, error);
}

void DirectoryService::add(const QString& address, QObject* context,
                           std::function<void(AddOutcome)> done) {
    if (registry_.contains(address))
        return done({AddOutcome::AlreadyListed, {}});
    if (registry_.isFull())
        return done({AddOutcome::ListFull, {}});
    if (const QString failure = recentFailures_.failure(address); !failure.isEmpty())
        return done({AddOutcome::NotReachable, failure});
    if (joinTests_ >= MaxJoinTests)
        return done({AddOutcome::Busy, {}});
    ++joinTests_;
    auto* probe = new ServerProbe(address, context);
    // Counted down however the test ends, also when its connection goes first.
    connect(probe, &QObject::destroyed, this, [this] { --joinTests_; });
    connect(probe, &ServerProbe::finished, this,
            [this, address, done = std::move(done)](ServerProbe::Outcome outcome,
                                                    const QString& reason) {
                if (outcome == ServerProbe::Outcome::LocalFailure) {
                    log_.note(QStringLiteral("could not test ") + address + QStringLiteral(": ") +
                              reason);
                    return done({AddOutcome::Busy, reason});
                }
                if (outcome == ServerProbe::Outcome::Failed) {
                    recentFailures_.recordFailure(address, reason);
                    return done({AddOutcome::NotReachable, reason});
                }
                switch (registry_.add(address)) {
                case ServerRegistry::Added::Added:
                    log_.note(QStringLiteral("listed ") + address);
                    return done({AddOutcome::Listed, {}});
                case ServerRegistry::Added::AlreadyListed:
                    return done({AddOutcome::AlreadyListed, {}});
                case ServerRegistry::Added::Full:
                    return done({AddOutcome::ListFull, {}});
                }
            });
}

RemoveOutcome DirectoryService::remove(const QString& address) {
    if (!registry_.remove(address))
        return RemoveOutcome::NotListed;
    log_.note(QStringLiteral("removed ") + address);
    return RemoveOutcome::Removed;
}
