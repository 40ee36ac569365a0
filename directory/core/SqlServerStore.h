#pragma once

#include "ServerStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// The store in an SQL database through QtSql: one table of servers, one statement (and so one
// transaction) per change, claims through a holder column and its expiry. What differs between
// databases (opening, the claim's locking, the table's first filling) is left to the
// realisations.
class SqlServerStore : public ServerStore {
public:
    ~SqlServerStore() override;

    bool open() override;

    Added add(const QString& address, qint64 now, qint64 nextTest) override;
    bool remove(const QString& address) override;
    bool contains(const QString& address) override;
    QStringList claimDue(int limit, qint64 now, qint64 holdUntil) override;
    Recorded recordTest(const QString& address, bool answered, qint64 nextTest) override;
    QList<Recorded> recordTests(const QList<TestResult>& results) override;
    bool listed(ListCursor& cursor, QStringList* addresses) override;
    bool counts(qint64 now, Counts* counts) override;

    // This node's name in the holder column.
    QString node() const { return node_; }

protected:
    SqlServerStore(const QString& driver, const QString& node);

    QSqlDatabase& database() { return database_; }
    // Runs one statement; false with lastError() set when it fails.
    bool run(QSqlQuery& query, const QString& statement, const QVariantList& values = {});
    // A new random order key for a server.
    static qint64 randomKey();

    // Sets what the connection needs before it is opened.
    virtual void configure(QSqlDatabase& database) = 0;
    // Settings of each connection, also of one made again after the old one was lost.
    virtual bool session() { return true; }
    // After opening, before the tables are made (a lock around making them).
    virtual bool prepare() { return true; }
    // After the tables are made (a first filling).
    virtual bool finish() { return true; }
    // Appended to the claim's choice of rows.
    virtual QString claimLocking() const { return {}; }

private:
    void reconnectIfLost();

    QString connectionName_;
    QString node_;
    QSqlDatabase database_;
    bool reconnecting_ = false;
};
