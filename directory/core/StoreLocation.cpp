#include "StoreLocation.h"

#include "PostgresServerStore.h"
#include "SqliteServerStore.h"

#include <QDir>

std::optional<StoreLocation> ParseStoreLocation(const QString& text) {
    if (text.startsWith(QStringLiteral("sqlite:"))) {
        const QString path = text.mid(7);
        if (path.isEmpty())
            return std::nullopt;
        return StoreLocation{
            StoreLocation::Sqlite, QDir::cleanPath(QDir::current().absoluteFilePath(path)), {}};
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QStringLiteral("postgresql") &&
                           url.scheme() != QStringLiteral("postgres")))
        return std::nullopt;
    if (!url.path().isEmpty() && !url.path().startsWith(QLatin1Char('/')))
        return std::nullopt;
    return StoreLocation{StoreLocation::Postgres, {}, url};
}

std::unique_ptr<ServerStore> MakeServerStore(const StoreLocation& location,
                                             const QString& dataFolder, const QString& node) {
    if (location.kind == StoreLocation::Postgres)
        return std::make_unique<PostgresServerStore>(location.url, node);
    return std::make_unique<SqliteServerStore>(location.path,
                                               dataFolder + QStringLiteral("/servers.dat"), node);
}
