#include "ReleaseRoutes.h"

#include "DirectoryPages.h"
#include "DirectoryRoutes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr char kInstaller[] = "tavlowebserverupdate.exe";
constexpr char kSignature[] = "tavlowebserverupdate.exe.sig";
// A build number is a few characters; the servers read only seven of them.
constexpr qint64 kMaxVersionBytes = 64;

// The first line of VERSION, trimmed; empty when the file is missing or holds no number.
QString readVersion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxVersionBytes);
    const qsizetype end = bytes.indexOf('\n');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end)).trimmed();
}

HttpReply releasePage(const QString& version) {
    return MessagePage(200, QStringLiteral("Tavlo WebServer release"),
                       QStringLiteral("The latest release is Tavlo WebServer - Build ") + version);
}

HttpReply noReleasePage() {
    return MessagePage(200, QStringLiteral("Tavlo WebServer directory"),
                       QStringLiteral("This server directory publishes no release."));
}

HttpReply fileReply(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return NotFoundPage();
    HttpReply reply;
    reply.bodyFile = info.absoluteFilePath();
    reply.contentType = "application/octet-stream";
    return reply;
}
} // namespace

void AddReleaseRoutes(DirectoryRoutes& routes, const QString& releaseFolder) {
    if (releaseFolder.isEmpty()) {
        routes.add(QStringLiteral("/index.htm"),
                   [](const RouteRequest&, const Respond& respond) { respond(noReleasePage()); });
        return;
    }
    const QDir folder(releaseFolder);
    routes.add(QStringLiteral("/index.htm"), [folder](const RouteRequest&, const Respond& respond) {
        const QString version = readVersion(folder.filePath(QStringLiteral("VERSION")));
        respond(version.isEmpty() ? NotFoundPage() : releasePage(version));
    });
    for (const char* name : {kInstaller, kSignature}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        routes.add(
            QLatin1Char('/') + QString::fromLatin1(name),
            [path](const RouteRequest&, const Respond& respond) { respond(fileReply(path)); });
    }
}
