#pragma once

#include "SqlServerStore.h"

#include <QUrl>

// The shared store: a PostgreSQL database that any number of directory nodes use at once. The
// connection comes from a postgresql:// URL; what it leaves out comes from the standard PG*
// environment variables (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE…), as for every
// PostgreSQL client.
class PostgresServerStore : public SqlServerStore {
public:
    PostgresServerStore(const QUrl& url, const QString& node);

    QString description() const override;

protected:
    void configure(QSqlDatabase& database) override;
    bool session() override;
    bool prepare() override;
    bool finish() override;
    // Rows another node is claiming right now are passed over, not waited for.
    QString claimLocking() const override { return QStringLiteral(" FOR UPDATE SKIP LOCKED"); }

private:
    QUrl url_;
};
