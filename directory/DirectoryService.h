#pragma once

#include "HealthChecks.h"
#include "RecentTests.h"
#include "ServerRegistry.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class RequestLog;

struct AddOutcome {
    enum Kind {
        Listed,
        AlreadyListed,
        NotReachable, // its test request failed; reason says how
        ListFull,
        Busy, // too many tests running at once, or none could be made here
    };
    Kind kind = Listed;
    QString reason;
};

enum class RemoveOutcome { Removed, NotListed };

// The directory itself: the registry of servers, its file servers.dat and the page list.htm in
// the data folder (rewritten whenever the list changes), the test a server passes to be listed,
// and the regular tests that drop servers which stopped answering.
class DirectoryService : public QObject {
    Q_OBJECT
public:
    // Tests of servers asking to be listed that may run at once.
    static constexpr int MaxJoinTests = 32;

    DirectoryService(const QString& dataFolder, int checkSeconds, RequestLog& log,
                     QObject* parent = nullptr);

    // Loads servers.dat, writes it and list.htm back (so a folder that cannot be written is
    // found now) and starts the regular tests. False with the reason when the folder fails.
    bool start(QString* error);

    const QByteArray& listPage() const { return page_; }

    // Lists the server once it has answered a test request; done gets the outcome, unless
    // context is deleted first, which abandons the test. An address that failed a test a
    // moment ago gets that outcome again without a new test.
    void add(const QString& address, QObject* context, std::function<void(AddOutcome)> done);
    RemoveOutcome remove(const QString& address);

private:
    bool publish(QString* error);
    QString dataFile(const QString& name) const;

    QString dataFolder_;
    RequestLog& log_;
    ServerRegistry registry_;
    HealthChecks checks_;
    RecentTests recentFailures_;
    QByteArray template_;
    QByteArray page_;
    int joinTests_ = 0;
};
