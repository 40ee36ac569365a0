#include "RequestHandler.h"

#include "ActivityReport.h"
#include "EventSocket.h"
#include "FileSender.h"
#include "RequestParsing.h"
#include "ServedContent.h"
#include "ServerEngine.h"

#include <stdexcept>

void SendPage(EventSocket& socket, const QByteArray& pageText) {
    socket.sendData(BuildPageResponse(pageText));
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

    const QString notFound = QStringLiteral("notfound.htm");
    bool answered = false;
    if (!page->isEmpty()) {
        if (content.pageExists(*page)) {
            SendPage(socket, content.pageText(*page, request));
            answered = true;
        } else if (content.pageExists(notFound)) {
            SendPage(socket, content.pageText(notFound, QByteArray()));
            answered = true;
        }
    }
    if (!file->isEmpty()) {
        const QString path = content.offeredFilePath(*file);
        if (!path.isEmpty()) {
            sender = std::make_unique<FileSender>(socket, path);
            answered = true;
            engine.setDownloadCount(engine.downloadCount() + 1);
            if (!file->endsWith(QLatin1String("GIF")) && !file->endsWith(QLatin1String("JPG")))
                report.downloaded(socket.remoteHostIP(), *file);
        }
    }
    // A request that names nothing offered still gets an answer: a browser's automatic
    // request (favicon.ico) must not hold its connection open.
    if (!answered && content.pageExists(notFound)) {
        SendPage(socket, content.pageText(notFound, QByteArray()));
        answered = true;
    }
    return answered;
}
