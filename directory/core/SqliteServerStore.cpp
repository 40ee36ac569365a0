#include "SqliteServerStore.h"

#include "ServerListFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>

SqliteServerStore::SqliteServerStore(const QString& path, const QString& importFrom,
                                     const QString& node)
    : SqlServerStore(QStringLiteral("QSQLITE"), node), path_(path), importFrom_(importFrom) {}

QString SqliteServerStore::description() const {
    return QStringLiteral("sqlite:") + path_;
}

void SqliteServerStore::configure(QSqlDatabase& database) {
    isNew_ = !QFileInfo::exists(path_);
    database.setDatabaseName(path_);
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
}

bool SqliteServerStore::session() {
    // Written ahead: a reader never waits for a writer, and a change costs no rewrite of the
    // file. NORMAL loses at most the last changes on a power cut, never the file.
    QSqlQuery query(database());
    return run(query, QStringLiteral("PRAGMA journal_mode = WAL")) &&
           run(query, QStringLiteral("PRAGMA synchronous = NORMAL"));
}

bool SqliteServerStore::finish() {
    if (!isNew_ || importFrom_.isEmpty() || !QFileInfo::exists(importFrom_))
        return true;
    const QStringList addresses = LoadServerListFile(importFrom_, &skipped_);
    // One transaction: the file is taken whole or not at all. The servers keep their order,
    // older than any later registration, and their tests are spread over the first minutes.
    if (!database().transaction()) {
        lastError_ = database().lastError().text();
        return false;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QSqlQuery query(database());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (!run(query,
                 QStringLiteral("INSERT INTO servers (address, registered, order_key, next_test) "
                                "VALUES (?, ?, ?, ?) ON CONFLICT (address) DO NOTHING"),
                 {addresses[i], qint64(i + 1), randomKey(),
                  now + qint64(QRandomGenerator::global()->bounded(60000))})) {
            database().rollback();
            return false;
        }
    }
    if (!database().commit()) {
        lastError_ = database().lastError().text();
        return false;
    }
    imported_ = int(addresses.size());
    return true;
}
