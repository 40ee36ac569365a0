#include "RequestHandler.h"

#include "ActivityReport.h"
#include "EventSocket.h"
#include "FileSender.h"
#include "RequestParsing.h"
#include "ServedContent.h"
#include "ServerAnswers.h"
#include "ServerCounters.h"
#include "ShareNames.h"

#include <QFileInfo>

namespace {
RouteAnswer pageAnswer(int status, const QString& pageName, const QByteArray& pageText) {
    RouteAnswer answer;
    answer.head = PageAnswerHead(status, pageName, pageText.size());
    answer.body = pageText;
    return answer;
}

// The answer with an offered file; nothing when it cannot be opened as one (gone since the
// catalogue was made, or a folder).
std::optional<RouteAnswer> fileAnswer(ServerCounters& counters, ActivityReport& report,
                                      EventSocket& socket, const RequestHead& request,
                                      const QString& name, const QString& path) {
    std::unique_ptr<FileSender> file = FileSender::open(socket, path);
    if (!file)
        return std::nullopt;
    const FileAnswer plan =
        PlanFileAnswer(request, QFileInfo(path).fileName(), file->fileSize(), file->lastModified());
    RouteAnswer answer;
    answer.head = plan.head;
    if (plan.length > 0) {
        file->limitTo(plan.offset, plan.length);
        answer.file = std::move(file);
    }
    if (plan.newDownload) {
        const QString peer = socket.remoteHostIP();
        answer.delivered = [&counters, &report, peer, name] {
            counters.setDownloadCount(counters.downloadCount() + 1);
            if (!name.endsWith(QLatin1String("GIF")) && !name.endsWith(QLatin1String("JPG")))
                report.downloaded(peer, name);
        };
    }
    return answer;
}
} // namespace

void SendPage(EventSocket& socket, int status, const QString& pageName,
              const QByteArray& pageText) {
    socket.sendData(PageAnswerHead(status, pageName, pageText.size()) + pageText);
}

namespace {
// The page or file the request names, from the share folder; nothing when it names nothing
// offered or what it names cannot be opened. Throws when a page cannot be read.
std::optional<RouteAnswer> offeredAnswer(ServerCounters& counters, ActivityReport& report,
                                         ServedContent& content, EventSocket& socket,
                                         const RequestHead& request) {
    const QString page = GetRequestedPage(request);
    const QString file = GetRequestedFile(request);
    // Pages stay pages, also under a name whose extension is in capitals (files.htm links
    // every page by its name on disk); any other name the catalogue offers is a file.
    const QString pageName = page.isEmpty() && IsPageName(file) ? file : page;
    if (!pageName.isEmpty() && content.pageExists(pageName)) {
        const QByteArray text =
            IsHomePageVisit(request) ? content.homePageVisit() : content.pageText(pageName);
        return pageAnswer(200, pageName, text);
    }
    if (!file.isEmpty() && !IsPageName(file)) {
        const QString path = content.offeredFilePath(file);
        if (!path.isEmpty())
            return fileAnswer(counters, report, socket, request, file, path);
    }
    return std::nullopt;
}
} // namespace

std::optional<RouteAnswer> AnswerSiteRequest(ServerCounters& counters, ActivityReport& report,
                                             ServedContent& content, EventSocket& socket,
                                             const RequestHead& request) {
    // Whatever could be read from the share folder shows that it is there: only a request that
    // found nothing asks whether the folder has gone, which saves a lookup on every answer.
    std::optional<QByteArray> missing;
    try {
        if (std::optional<RouteAnswer> answer =
                offeredAnswer(counters, report, content, socket, request))
            return answer;
        missing = content.missingShareFolderPage();
    } catch (const std::exception&) {
        missing = content.missingShareFolderPage();
        if (!missing)
            throw;
    }
    const QString notFound = QStringLiteral("notfound.htm");
    // Nothing of a share folder that has gone can be served: the program's own not-found page
    // answers, rather than a connection closed without a word.
    if (missing) {
        if (missing->isEmpty())
            return std::nullopt;
        return pageAnswer(404, notFound, *missing);
    }
    // A request that names nothing offered still gets an answer: a browser's automatic
    // request (favicon.ico) must not hold its connection open.
    if (!content.pageExists(notFound))
        return std::nullopt;
    return pageAnswer(404, notFound, content.pageText(notFound));
}
