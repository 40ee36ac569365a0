#include "PostgresServerStore.h"

#include <QSqlError>
#include <QUrlQuery>

namespace {
// Taken while the tables are made, so nodes starting together do not make them twice.
constexpr qint64 kSchemaLock = 0x7461766c6f; // "tavlo"
} // namespace

PostgresServerStore::PostgresServerStore(const QUrl& url, const QString& node)
    : SqlServerStore(QStringLiteral("QPSQL"), node), url_(url) {}

QString PostgresServerStore::description() const {
    return url_.toString(QUrl::RemovePassword);
}

void PostgresServerStore::configure(QSqlDatabase& database) {
    // Empty parts are not passed on, so the client library takes them from PG*.
    database.setHostName(url_.host());
    database.setPort(url_.port(-1));
    database.setUserName(url_.userName());
    database.setPassword(url_.password());
    QString name = url_.path();
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    database.setDatabaseName(name);
    QStringList options;
    for (const auto& [key, value] : QUrlQuery(url_).queryItems(QUrl::FullyDecoded))
        options.append(key + QLatin1Char('=') + value);
    database.setConnectOptions(options.join(QLatin1Char(';')));
}

bool PostgresServerStore::session() {
    QSqlQuery settings(database());
    // Notices such as "relation already exists, skipping" are no news for the log.
    return run(settings, QStringLiteral("SET client_min_messages = warning"));
}

bool PostgresServerStore::prepare() {
    if (!database().transaction()) {
        lastError_ = database().lastError().text();
        return false;
    }
    QSqlQuery query(database());
    return run(query, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kSchemaLock});
}

bool PostgresServerStore::finish() {
    if (!database().commit()) {
        lastError_ = database().lastError().text();
        return false;
    }
    return true;
}
