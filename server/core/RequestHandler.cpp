#include "RequestHandler.h"

#include "ActivityReport.h"
#include "EventSocket.h"
#include "RequestParsing.h"
#include "ServedContent.h"
#include "ServerAnswers.h"
#include "ServerEngine.h"
#include "ShareNames.h"
#include "net/FileSender.h"

#include <QFileInfo>

#include <stdexcept>

namespace {
// Starts the answer with an offered file; false when it cannot be opened as one (gone since the
// catalogue was made, or a folder).
bool sendFile(ServerEngine& engine, EventSocket& socket, const QByteArray& request,
              const QString& name, const QString& path, std::unique_ptr<FileSender>& sender) {
    std::unique_ptr<FileSender> file = FileSender::open(socket, path);
    if (!file)
        return false;
    const FileAnswer plan =
        PlanFileAnswer(request, QFileInfo(path).fileName(), file->fileSize(), file->lastModified());
    socket.sendData(plan.head);
    if (plan.length > 0) {
        file->limitTo(plan.offset, plan.length);
        sender = std::move(file);
    }
    if (plan.newDownload) {
        engine.setDownloadCount(engine.downloadCount() + 1);
        if (!name.endsWith(QLatin1String("GIF")) && !name.endsWith(QLatin1String("JPG")))
            ActivityReport(engine).downloaded(socket.remoteHostIP(), name);
    }
    return true;
}
} // namespace

void SendPage(EventSocket& socket, int status, const QString& pageName, const QByteArray& pageText,
              bool headOnly) {
    QByteArray bytes = PageAnswerHead(status, pageName, pageText.size());
    if (!headOnly)
        bytes += pageText;
    socket.sendData(bytes);
}

bool HandleRequest(ServerEngine& engine, ServedContent& content, EventSocket& socket,
                   const QByteArray& request, std::unique_ptr<FileSender>& sender) {
    ActivityReport report(engine);
    report.request(request);
    // The request is in the log before its answer leaves.
    if (!engine.logs().flushServerLog())
        throw std::runtime_error("server log not written");
    const std::optional<QString> page = GetRequestedPage(request);
    const std::optional<QString> file = GetRequestedFile(request);
    if (!page || !file)
        throw std::runtime_error("request cannot be parsed");
    const bool headOnly = IsHeadRequest(request);
    // Nothing of a share folder that has gone can be served: the program's own not-found page
    // answers, rather than a connection closed without a word.
    if (const std::optional<QByteArray> missing = content.missingShareFolderPage()) {
        if (missing->isEmpty())
            return false;
        SendPage(socket, 404, QStringLiteral("notfound.htm"), *missing, headOnly);
        return true;
    }

    // Pages stay pages, also under a name whose extension is in capitals (files.htm links
    // every page by its name on disk); any other name the catalogue offers is a file.
    const QString pageName = page->isEmpty() && IsPageName(*file) ? *file : *page;
    if (!pageName.isEmpty() && content.pageExists(pageName)) {
        const QByteArray text =
            IsHomePageVisit(request) ? content.homePageVisit() : content.pageText(pageName);
        SendPage(socket, 200, pageName, text, headOnly);
        return true;
    }
    if (!file->isEmpty() && !IsPageName(*file)) {
        const QString path = content.offeredFilePath(*file);
        if (!path.isEmpty() && sendFile(engine, socket, request, *file, path, sender))
            return true;
    }
    // A request that names nothing offered still gets an answer: a browser's automatic
    // request (favicon.ico) must not hold its connection open.
    const QString notFound = QStringLiteral("notfound.htm");
    if (!content.pageExists(notFound))
        return false;
    SendPage(socket, 404, notFound, content.pageText(notFound), headOnly);
    return true;
}
