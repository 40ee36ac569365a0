#include "SqliteServerStore.h"

#include "Clock.h"
#include "ServerListFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

SqliteServerStore::SqliteServerStore(const QString& path, const QString& importFrom,
                                     const QString& node)
    : SqlServerStore(QStringLiteral("QSQLITE"), node), path_(path), importFrom_(importFrom) {}

bool SqliteServerStore::open() {
    if (!SqlServerStore::open())
        return false;
    file_ = identityOf(path_);
    return true;
}

std::optional<SqliteServerStore::FileIdentity> SqliteServerStore::identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

QString SqliteServerStore::keepFile() {
    if (!file_)
        return {}; // not open
    const std::optional<FileIdentity> now = identityOf(path_);
    if (now == file_) {
        keepFailing_ = false;
        return {};
    }
    const QString what =
        QStringLiteral("the store file ") + path_ +
        (now ? QStringLiteral(" was replaced by another file") : QStringLiteral(" is gone"));
    QString error;
    if (!writeFileAnew(&error)) {
        if (std::exchange(keepFailing_, true))
            return {};
        return what + QStringLiteral("; it could not be written anew: ") + error;
    }
    keepFailing_ = false;
    return what + QStringLiteral("; written anew with the servers this node holds");
}

bool SqliteServerStore::writeFileAnew(QString* error) {
    // The open database still holds every server, in the file that lost its name: a copy of it
    // takes the name, and the connection goes on in the copy.
    const QString copy = path_ + QStringLiteral(".anew");
    QFile::remove(copy);
    QSqlQuery query(database());
    if (!run(query, QStringLiteral("VACUUM INTO ?"), {copy})) {
        *error = lastError_;
        QFile::remove(copy);
        return false;
    }
    query.finish();
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path_).constData()) !=
        0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(copy);
        return false;
    }
    // Closing the old connection ends its journal; what a replaced file had beside it is not
    // this copy's.
    database().close();
    QFile::remove(path_ + QStringLiteral("-wal"));
    QFile::remove(path_ + QStringLiteral("-shm"));
    file_ = identityOf(path_);
    // Should it fail, the servers are safe in the file; the next call opens it again.
    if (!database().open() || !session()) {
        *error = database().lastError().text();
        return false;
    }
    return true;
}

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
    const qint64 now = Clock::current().epochMs();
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
