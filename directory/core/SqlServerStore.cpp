#include "SqlServerStore.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QVariant>

#include <atomic>

namespace {
// Every server; rows are small, so a node's memory does not grow with their number.
//   registered   registration time, the list's order while it is short (ties by address)
//   order_key    random, fixed at registration: the order of the fair walk
//   failures     tests failed in a row
//   next_test    when the next test is due
//   held_until   a node's claim runs out then; 0 when none holds it
//   holder       the node that holds it
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS servers ("
    " address VARCHAR(300) PRIMARY KEY,"
    " registered BIGINT NOT NULL,"
    " order_key BIGINT NOT NULL,"
    " failures INTEGER NOT NULL DEFAULT 0,"
    " next_test BIGINT NOT NULL,"
    " held_until BIGINT NOT NULL DEFAULT 0,"
    " holder VARCHAR(64))",
    "CREATE INDEX IF NOT EXISTS servers_by_due ON servers (next_test)",
    "CREATE INDEX IF NOT EXISTS servers_by_registration ON servers (registered, address)",
    "CREATE INDEX IF NOT EXISTS servers_by_order ON servers (order_key, address)",
};

std::atomic<int> connections{0};
} // namespace

SqlServerStore::SqlServerStore(const QString& driver, const QString& node)
    : connectionName_(QStringLiteral("tavlo-store-%1").arg(connections.fetch_add(1))), node_(node) {
    database_ = QSqlDatabase::addDatabase(driver, connectionName_);
}

SqlServerStore::~SqlServerStore() {
    database_.close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

qint64 SqlServerStore::randomKey() {
    return qint64(QRandomGenerator::global()->generate64() >> 1);
}

bool SqlServerStore::run(QSqlQuery& query, const QString& statement, const QVariantList& values) {
    lastError_.clear();
    bool done = false;
    if (values.isEmpty()) { // also statements that cannot be prepared (tables, pragmas)
        done = query.exec(statement);
    } else if (query.prepare(statement)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    if (!done) {
        lastError_ = query.lastError().text();
        reconnectIfLost();
    }
    return done;
}

void SqlServerStore::reconnectIfLost() {
    // A database server that restarted leaves a dead connection behind: the next call gets a
    // new one. The failed statement is not repeated; its caller reports it.
    if (reconnecting_ || QSqlQuery(database_).exec(QStringLiteral("SELECT 1")))
        return;
    const QString error = lastError_;
    reconnecting_ = true;
    database_.close();
    if (database_.open())
        session();
    reconnecting_ = false;
    lastError_ = error;
}

bool SqlServerStore::open() {
    if (!database_.isValid()) {
        lastError_ = QStringLiteral("the database driver is not installed");
        return false;
    }
    configure(database_);
    if (!database_.open()) {
        lastError_ = database_.lastError().text();
        return false;
    }
    if (!session() || !prepare())
        return false;
    QSqlQuery query(database_);
    for (const char* statement : kSchema) {
        if (!run(query, QString::fromLatin1(statement)))
            return false;
    }
    return finish();
}

ServerStore::Added SqlServerStore::add(const QString& address, qint64 now, qint64 nextTest) {
    QSqlQuery query(database_);
    if (!run(query,
             QStringLiteral("INSERT INTO servers (address, registered, order_key, next_test) "
                            "VALUES (?, ?, ?, ?) ON CONFLICT (address) DO NOTHING"),
             {address, now, randomKey(), nextTest}))
        return Added::Failed;
    return query.numRowsAffected() > 0 ? Added::Added : Added::AlreadyListed;
}

bool SqlServerStore::remove(const QString& address) {
    QSqlQuery query(database_);
    return run(query, QStringLiteral("DELETE FROM servers WHERE address = ?"), {address}) &&
           query.numRowsAffected() > 0;
}

bool SqlServerStore::contains(const QString& address) {
    QSqlQuery query(database_);
    return run(query, QStringLiteral("SELECT 1 FROM servers WHERE address = ?"), {address}) &&
           query.next();
}

QStringList SqlServerStore::claimDue(int limit, qint64 now, qint64 holdUntil) {
    QSqlQuery query(database_);
    QStringList claimed;
    if (!run(query,
             QStringLiteral("UPDATE servers SET held_until = ?, holder = ? WHERE address IN "
                            "(SELECT address FROM servers WHERE next_test <= ? AND held_until <= ? "
                            "ORDER BY next_test LIMIT ?") +
                 claimLocking() + QStringLiteral(") RETURNING address"),
             {holdUntil, node_, now, now, limit}))
        return claimed;
    while (query.next())
        claimed.append(query.value(0).toString());
    return claimed;
}

ServerStore::Recorded SqlServerStore::recordTest(const QString& address, bool answered,
                                                 qint64 nextTest) {
    QSqlQuery query(database_);
    if (!answered) {
        // The second failure in a row drops it; only the node holding it can, so once.
        if (!run(query,
                 QStringLiteral("DELETE FROM servers WHERE address = ? AND holder = ? AND "
                                "failures >= ?"),
                 {address, node_, FailuresToDrop - 1}))
            return Recorded::Failed;
        if (query.numRowsAffected() > 0)
            return Recorded::Dropped;
    }
    if (!run(query,
             QStringLiteral("UPDATE servers SET failures = ") +
                 (answered ? QStringLiteral("0") : QStringLiteral("failures + 1")) +
                 QStringLiteral(", next_test = ?, held_until = 0, holder = NULL "
                                "WHERE address = ? AND holder = ?"),
             {nextTest, address, node_}))
        return Recorded::Failed;
    return query.numRowsAffected() > 0 ? Recorded::Kept : Recorded::NotHeld;
}

QList<ServerStore::Recorded> SqlServerStore::recordTests(const QList<TestResult>& results) {
    // Without a transaction each outcome is still written, one by one.
    const bool together = database_.transaction();
    QList<Recorded> recorded;
    for (const TestResult& result : results)
        recorded.append(recordTest(result.address, result.answered, result.nextTest));
    if (together && !database_.commit()) {
        lastError_ = database_.lastError().text();
        database_.rollback();
        recorded.fill(Recorded::Failed);
    }
    return recorded;
}

bool SqlServerStore::listed(ListCursor& cursor, QStringList* addresses) {
    addresses->clear();
    QSqlQuery query(database_);
    if (!run(query,
             QStringLiteral("SELECT address FROM servers ORDER BY registered, address "
                            "LIMIT ?"),
             {ListSize + 1}))
        return false;
    while (query.next())
        addresses->append(query.value(0).toString());
    if (addresses->size() <= ListSize)
        return true;

    // More than a list holds: the next healthy ones on the walk, from the start again at its
    // end. The two parts never overlap, as the second stops where the first began.
    addresses->clear();
    const QString choose = QStringLiteral(
        "SELECT order_key, address FROM servers WHERE failures = 0 AND (order_key, address) %1 "
        "(?, ?) ORDER BY order_key, address LIMIT ?");
    if (!run(query, choose.arg(QStringLiteral(">")), {cursor.key, cursor.address, ListSize}))
        return false;
    ListCursor last = cursor;
    while (query.next()) {
        last = {query.value(0).toLongLong(), query.value(1).toString()};
        addresses->append(last.address);
    }
    if (addresses->size() < ListSize) {
        if (!run(query, choose.arg(QStringLiteral("<=")),
                 {cursor.key, cursor.address, ListSize - addresses->size()}))
            return false;
        while (query.next()) {
            last = {query.value(0).toLongLong(), query.value(1).toString()};
            addresses->append(last.address);
        }
    }
    cursor = last;
    return true;
}

bool SqlServerStore::counts(qint64 now, Counts* counts) {
    QSqlQuery query(database_);
    if (!run(query,
             QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN failures = 0 THEN 1 ELSE 0 "
                            "END), 0), COALESCE(SUM(CASE WHEN next_test < ? THEN 1 ELSE 0 END), "
                            "0), COALESCE(MIN(next_test), 0) FROM servers"),
             {now}) ||
        !query.next())
        return false;
    counts->servers = query.value(0).toLongLong();
    counts->healthy = query.value(1).toLongLong();
    counts->overdue = query.value(2).toLongLong();
    counts->oldestDue = query.value(3).toLongLong();
    return true;
}
