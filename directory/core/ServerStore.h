#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the directory keeps its servers: every registered server, when it is next due for a
// test, how many tests in a row it has failed, and which node holds it for a test running now.
// Several directory nodes may share one store; a node claims the servers it tests, so no two
// nodes test one server at once, and a claim runs out by itself when its node dies. Times are
// milliseconds since the epoch, given by the caller. A call that fails returns a failure value
// and leaves the reason in lastError().
class ServerStore {
public:
    // A server is dropped when it has failed this many tests in a row, whichever nodes ran them.
    static constexpr int FailuresToDrop = 2;
    // Readers take at most this many servers from one list.
    static constexpr int ListSize = 199;

    enum class Added { Added, AlreadyListed, Failed };
    enum class Recorded {
        Kept,
        Dropped,
        NotHeld, // the claim ran out and another node took the server (or it was removed)
        Failed,
    };
    struct Counts {
        qint64 servers = 0;
        qint64 healthy = 0;   // passed their last test
        qint64 overdue = 0;   // due for a test before now
        qint64 oldestDue = 0; // the earliest due time, 0 when there is no server
    };
    // Where the fair walk through the healthy servers stands between two list builds.
    struct ListCursor {
        qint64 key = -1;
        QString address;
    };

    virtual ~ServerStore() = default;

    // Opens the store and makes its tables when missing.
    virtual bool open() = 0;
    // What the log shows of the store (never a password).
    virtual QString description() const = 0;
    QString lastError() const { return lastError_; }

    // A server that has just passed its join test; its next test is due at nextTest.
    virtual Added add(const QString& address, qint64 now, qint64 nextTest) = 0;
    // True when the server was registered.
    virtual bool remove(const QString& address) = 0;
    // False also when the store fails.
    virtual bool contains(const QString& address) = 0;

    // Claims at most `limit` servers due for a test at `now` that no node holds, for this node
    // until `holdUntil`.
    virtual QStringList claimDue(int limit, qint64 now, qint64 holdUntil) = 0;
    // The outcome of a test of a server this node claimed; the next one is due at nextTest.
    virtual Recorded recordTest(const QString& address, bool answered, qint64 nextTest) = 0;
    struct TestResult {
        QString address;
        bool answered = false;
        qint64 nextTest = 0;
    };
    // Several outcomes in one transaction (one wait for the disk instead of one each); what
    // became of each, in order.
    virtual QList<Recorded> recordTests(const QList<TestResult>& results) = 0;

    // The servers list.htm shows: all of them in registration order while there are at most
    // ListSize; beyond that the next ListSize healthy ones on a walk through all healthy
    // servers in an order fixed at random when each registered, so that every healthy server is
    // listed once in every ceil(healthy / ListSize) builds.
    virtual bool listed(ListCursor& cursor, QStringList* addresses) = 0;
    virtual bool counts(qint64 now, Counts* counts) = 0;

    // A store kept in a file of this node's own checks that the file is still the one it opened:
    // when it is gone or another file took its name (deleted or replaced while the node runs),
    // the store writes what it holds there anew and goes on in it, so the next start loses
    // nothing. Empty when there was nothing to say; else a line for the log (a failure is said
    // once, until a check finds the file in place or written again).
    virtual QString keepFile() { return {}; }

protected:
    QString lastError_;
};
