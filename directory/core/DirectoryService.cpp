#include "DirectoryService.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "ListPage.h"
#include "RequestLog.h"
#include "ServerProbe.h"

#include <QDir>

namespace {
constexpr int kRebuildEveryMs = 1000;
} // namespace

DirectoryService::DirectoryService(ServerStore& store, const QString& dataFolder, int checkSeconds,
                                   RequestLog& log, QObject* parent)
    : QObject(parent), store_(store), listFile_(dataFolder + QStringLiteral("/list.htm")),
      checkSeconds_(checkSeconds), log_(log), checks_(store, log, checkSeconds),
      template_(ListPageTemplate()) {
    rebuildTimer_.setInterval(kRebuildEveryMs);
    connect(&rebuildTimer_, &QTimer::timeout, this, [this] {
        QString error;
        if (!rebuild(&error)) {
            if (!std::exchange(failing_, true))
                log_.note(QStringLiteral("could not build the list: ") + error);
        } else if (std::exchange(failing_, false)) {
            log_.note(QStringLiteral("the list is built again"));
        }
    });
    connect(&checks_, &HealthChecks::dropped, this, &DirectoryService::changed);
    storeCheck_.setInterval(StoreCheckMs);
    connect(&storeCheck_, &QTimer::timeout, this, [this] {
        if (const QString said = store_.keepFile(); !said.isEmpty())
            log_.note(said);
    });
}

bool DirectoryService::start(QString* error) {
    if (!QDir().mkpath(QFileInfo(listFile_).absolutePath())) {
        *error =
            QFileInfo(listFile_).absolutePath() + QStringLiteral(": the folder cannot be made");
        return false;
    }
    if (!rebuild(error))
        return false;
    rebuildTimer_.start();
    storeCheck_.start();
    checks_.start();
    return true;
}

bool DirectoryService::rebuild(QString* error) {
    QStringList addresses;
    if (!store_.listed(cursor_, &addresses)) {
        *error = store_.lastError();
        return false;
    }
    listedCount_ = addresses.size();
    QByteArray page = BuildListPage(template_, addresses);
    if (page == page_)
        return true;
    if (!WriteFileAtomically(listFile_, page, error))
        return false;
    page_ = std::move(page);
    return true;
}

void DirectoryService::changed() {
    // A short list shows every change at once, as readers expect of a small directory; a long
    // one changes with the next build anyway.
    if (listedCount_ >= ServerStore::ListSize)
        return;
    QString error;
    if (!rebuild(&error))
        log_.note(QStringLiteral("could not build the list: ") + error);
}

QByteArray DirectoryService::statusText() {
    // Counting costs a pass over the servers: once a second at most, however often asked.
    if (!statusAge_.isValid() || statusAge_.elapsed() >= kRebuildEveryMs) {
        status_ = countStatus();
        statusAge_.start();
    }
    return status_;
}

QByteArray DirectoryService::countStatus() {
    const qint64 now = Clock::current().epochMs();
    ServerStore::Counts counts;
    if (!store_.counts(now, &counts))
        return "store: failing (" + store_.lastError().toUtf8() + ")\n";
    const qint64 behind =
        counts.oldestDue > 0 && counts.oldestDue < now ? (now - counts.oldestDue) / 1000 : 0;
    const auto line = [](const char* name, qint64 value) -> QByteArray {
        return QByteArray(name) + ": " + QByteArray::number(value) + '\n';
    };
    // The kind of store only: where it is and who connects to it is no business of visitors.
    return "store: " + store_.description().section(u':', 0, 0).toUtf8() + '\n' +
           line("servers", counts.servers) + line("healthy", counts.healthy) +
           line("listed", listedCount_) + line("check-seconds", checkSeconds_) +
           line("tests-last-interval", checks_.lastInterval().tests) +
           line("failed-last-interval", checks_.lastInterval().failed) +
           line("tests-this-interval", checks_.thisInterval().tests) +
           line("failed-this-interval", checks_.thisInterval().failed) +
           line("tests-since-start", checks_.sinceStart().tests) +
           line("failed-since-start", checks_.sinceStart().failed) +
           line("tests-running", checks_.running()) + line("overdue", counts.overdue) +
           line("behind-seconds", behind);
}

void DirectoryService::add(const QString& address, QObject* context,
                           std::function<void(AddOutcome)> done) {
    if (store_.contains(address))
        return done({AddOutcome::AlreadyListed, {}});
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
                const qint64 now = Clock::current().epochMs();
                switch (store_.add(address, now, now + qint64(checkSeconds_) * 1000)) {
                case ServerStore::Added::Added:
                    log_.note(QStringLiteral("listed ") + address);
                    changed();
                    return done({AddOutcome::Listed, {}});
                case ServerStore::Added::AlreadyListed:
                    return done({AddOutcome::AlreadyListed, {}});
                case ServerStore::Added::Failed:
                    log_.note(QStringLiteral("could not save ") + address + QStringLiteral(": ") +
                              store_.lastError());
                    return done({AddOutcome::NotSaved, {}});
                }
            });
}

RemoveOutcome DirectoryService::remove(const QString& address) {
    if (!store_.remove(address)) {
        if (store_.lastError().isEmpty())
            return RemoveOutcome::NotListed;
        log_.note(QStringLiteral("could not remove ") + address + QStringLiteral(": ") +
                  store_.lastError());
        return RemoveOutcome::NotSaved;
    }
    log_.note(QStringLiteral("removed ") + address);
    changed();
    return RemoveOutcome::Removed;
}
