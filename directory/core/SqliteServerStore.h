#pragma once

#include "SqlServerStore.h"

// The embedded store: one SQLite file, written ahead (WAL), for one directory node. A new file
// is first filled from the servers.dat of an earlier version, which stays as it was.
class SqliteServerStore : public SqlServerStore {
public:
    SqliteServerStore(const QString& path, const QString& importFrom, const QString& node);

    QString description() const override;
    // Servers taken from servers.dat when the file was made, and lines of it skipped.
    int imported() const { return imported_; }
    int skipped() const { return skipped_; }

protected:
    void configure(QSqlDatabase& database) override;
    bool session() override;
    bool finish() override;

private:
    QString path_;
    QString importFrom_;
    bool isNew_ = false;
    int imported_ = 0;
    int skipped_ = 0;
};
