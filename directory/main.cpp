#include "DirectoryHttpServer.h"
#include "DirectoryOptions.h"
#include "DirectoryRoutes.h"
#include "DirectoryService.h"
#include "ReleaseRoutes.h"
#include "RequestLog.h"
#include "TerminationSignals.h"

#include <QCoreApplication>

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
    DirectoryService service(options.dataFolder, options.checkSeconds, log);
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
             options.dataFolder + QStringLiteral(", servers tested every ") +
             QString::number(options.checkSeconds) + QStringLiteral(" s") +
             (options.releaseFolder.isEmpty()
                  ? QString()
                  : QStringLiteral(", release from ") + options.releaseFolder));
    const int code = QCoreApplication::exec();
    log.note(QStringLiteral("stopped"));
    return code;
}
