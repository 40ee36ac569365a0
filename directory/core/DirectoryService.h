#pragma once

#include "HealthChecks.h"
#include "RecentTests.h"
#include "ServerStore.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class RequestLog;

struct AddOutcome {
    enum Kind {
        Listed,
        AlreadyListed,
        NotReachable, // its test request failed; reason says how
        Busy,         // too many tests running at once, or none could be made here
        NotSaved,     // it passed, but the store failed
    };
    Kind kind = Listed;
    QString reason;
};

enum class RemoveOutcome { Removed, NotListed, NotSaved };

// The directory itself: the servers in their store, the test a server passes to be registered,
// the regular tests that drop servers which stopped answering, and the page list.htm, built
// from the store at most once a second (at once after a change here while the list is short)
// and also written into the data folder when it changes, for another web server to serve. Every
// few seconds the store checks that its file is still there (ServerStore::keepFile).
class DirectoryService : public QObject {
    Q_OBJECT
public:
    // Tests of servers asking to be listed that may run at once.
    static constexpr int MaxJoinTests = 32;
    // How often the store checks its file.
    static constexpr int StoreCheckMs = 2000;

    DirectoryService(ServerStore& store, const QString& dataFolder, int checkSeconds,
                     RequestLog& log, QObject* parent = nullptr);

    // Builds and writes list.htm (so a folder that cannot be written is found now) and starts
    // the regular tests. The store is open. False with the reason when the folder fails.
    bool start(QString* error);

    const QByteArray& listPage() const { return page_; }
    // The figures of /status, one "name: value" line each, at most a second old.
    QByteArray statusText();

    // Lists the server once it has answered a test request; done gets the outcome, unless
    // context is deleted first, which abandons the test. An address that failed a test a
    // moment ago gets that outcome again without a new test.
    void add(const QString& address, QObject* context, std::function<void(AddOutcome)> done);
    RemoveOutcome remove(const QString& address);

private:
    bool rebuild(QString* error);
    QByteArray countStatus();
    void changed();

    ServerStore& store_;
    QString listFile_;
    int checkSeconds_;
    RequestLog& log_;
    HealthChecks checks_;
    RecentTests recentFailures_;
    QTimer rebuildTimer_;
    QTimer storeCheck_;
    QByteArray template_;
    QByteArray page_;
    ServerStore::ListCursor cursor_;
    qsizetype listedCount_ = 0;
    bool failing_ = false; // the last build failed; said once until it works again
    int joinTests_ = 0;
    QByteArray status_;
    QElapsedTimer statusAge_;
};
