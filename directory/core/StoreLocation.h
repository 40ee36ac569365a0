#pragma once

#include "ServerStore.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// Where --store says the servers are kept: "sqlite:PATH" (one node; a relative path is taken
// from the current folder) or "postgresql://[user[:password]@][host][:port][/database]" (any
// number of nodes; "postgres://" too, and what the URL leaves out comes from PG*).
struct StoreLocation {
    enum Kind { Sqlite, Postgres };
    Kind kind = Sqlite;
    QString path; // Sqlite: absolute
    QUrl url;     // Postgres
};

std::optional<StoreLocation> ParseStoreLocation(const QString& text);

// The store at the location for this node; servers.dat of the data folder is imported into a
// new SQLite file.
std::unique_ptr<ServerStore> MakeServerStore(const StoreLocation& location,
                                             const QString& dataFolder, const QString& node);
