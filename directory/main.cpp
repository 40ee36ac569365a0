#include "DirectoryHttpServer.h"
#include "DirectoryOptions.h"
#include "DirectoryRoutes.h"
#include "DirectoryService.h"
#include "ReleaseRoutes.h"
#include "RequestLog.h"
#include "SqliteServerStore.h"
#include "StoreLocation.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cstdio>

namespace {
void printTo(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

int fail(const QString& text) {
    printTo(stderr, QStringLiteral("tavlo-directory: ") + text);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavlo-directory"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                                .arg(TAVLO_VERSION_MAJOR)
                                                .arg(TAVLO_VERSION_MINOR)
                                                .arg(TAVLO_VERSION_PATCH));

    const CommandLine command = ParseCommandLine(QCoreApplication::arguments());
    switch (command.kind) {
    case CommandLine::Help:
    case CommandLine::Version:
        printTo(stdout, command.text);
        return 0;
    case CommandLine::Error:
        printTo(stderr, QStringLiteral("tavlo-directory: ") + command.text +
                            QStringLiteral("\nTry 'tavlo-directory --help'."));
        return 2;
    case CommandLine::Run:
        break;
    }
    const DirectoryOptions& options = command.options;

    TerminationSignals stop;
    QObject::connect(&stop, &TerminationSignals::received, &app, &QCoreApplication::quit);

    RequestLog log;
    if (!QDir().mkpath(options.dataFolder))
        return fail(options.dataFolder + QStringLiteral(": the folder cannot be made"));
    // A name of its own in the store's claims, so nodes sharing one store tell theirs apart.
    const QString node = QSysInfo::machineHostName().left(40) + QLatin1Char('-') +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                         QString::number(QRandomGenerator::system()->generate(), 16);
    const std::unique_ptr<ServerStore> store =
        MakeServerStore(options.store, options.dataFolder, node);
    if (!store->open())
        return fail(QStringLiteral("cannot open the store ") + store->description() +
                    QStringLiteral(": ") + store->lastError());
    if (auto* sqlite = dynamic_cast<SqliteServerStore*>(store.get());
        sqlite && (sqlite->imported() > 0 || sqlite->skipped() > 0))
        log.note(QStringLiteral("read ") + QString::number(sqlite->imported()) +
                 QStringLiteral(" servers from servers.dat into the store, skipped ") +
                 QString::number(sqlite->skipped()) +
                 QStringLiteral(" lines that are no server address or repeat one"));
    DirectoryService service(*store, options.dataFolder, options.checkSeconds, log);
    QString error;
    if (!service.start(&error))
        return fail(error);
    DirectoryRoutes routes(service);
    AddReleaseRoutes(routes, options.releaseFolder);
    DirectoryHttpServer http(routes, log, HttpLimits{});
    if (!http.listen(options.listenAddress, options.listenPort))
        return fail(QStringLiteral("cannot listen on ") +
                    ListenAddressText(options.listenAddress, options.listenPort) +
                    QStringLiteral(": ") + http.errorString());

    log.note(QStringLiteral("listening on ") +
             ListenAddressText(options.listenAddress, http.port()) + QStringLiteral(", data in ") +
             options.dataFolder + QStringLiteral(", servers in ") + store->description() +
             QStringLiteral(", tested every ") + QString::number(options.checkSeconds) +
             QStringLiteral(" s") +
             (options.releaseFolder.isEmpty()
                  ? QString()
                  : QStringLiteral(", release from ") + options.releaseFolder));
    const int code = QCoreApplication::exec();
    log.note(QStringLiteral("stopped"));
    return code;
}
