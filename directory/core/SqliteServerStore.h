#pragma once

#include "SqlServerStore.h"

#include <sys/types.h>

#include <optional>

// The embedded store: one SQLite file, written ahead (WAL), for one directory node. A new file
// is first filled from the servers.dat of an earlier version, which stays as it was. The file
// deleted or replaced while the node runs is written anew from the open database (keepFile).
class SqliteServerStore : public SqlServerStore {
public:
    SqliteServerStore(const QString& path, const QString& importFrom, const QString& node);

    bool open() override;
    QString description() const override;
    QString keepFile() override;
    // Servers taken from servers.dat when the file was made, and lines of it skipped.
    int imported() const { return imported_; }
    int skipped() const { return skipped_; }

protected:
    void configure(QSqlDatabase& database) override;
    bool session() override;
    bool finish() override;

private:
    // Which file a path names now; nothing when there is none.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static std::optional<FileIdentity> identityOf(const QString& path);
    bool writeFileAnew(QString* error);

    QString path_;
    std::optional<FileIdentity> file_; // the file opened
    bool keepFailing_ = false;
    QString importFrom_;
    bool isNew_ = false;
    int imported_ = 0;
    int skipped_ = 0;
};
