#pragma once

#include <QString>

// Fetches an http URL into a local file and blocks until the transfer ends. True only when the
// whole resource was stored (a 2xx answer, nothing cut short); the file is left untouched
// otherwise. Socket events keep running while it waits, user input is held back, and it gives
// up after timeoutMs. A resource larger than maxBytes (when not negative) is a failed fetch.
bool DownloadUrlToFile(const QString& url, const QString& path, int timeoutMs = 30000,
                       qint64 maxBytes = -1);
