#include "UrlDownload.h"

#include "AwaitOutcome.h"
#include "UrlFetch.h"

bool DownloadUrlToFile(const QString& url, const QString& path, int timeoutMs, qint64 maxBytes) {
    UrlFetch fetch;
    const std::optional<bool> stored = AwaitOutcome(
        &fetch, &UrlFetch::finished, [&] { fetch.start(url, path, timeoutMs, maxBytes); },
        QEventLoop::ExcludeUserInputEvents);
    return stored.value_or(false); // the program is ending: the fetch goes with `fetch`
}
