#include "DirectoryOptions.h"
#include "DirectoryProgram.h"
#include "TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
void printTo(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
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

    TerminationSignals stop;
    QObject::connect(&stop, &TerminationSignals::received, &app, &QCoreApplication::quit);
    DirectoryProgram program(command.options);
    QString error;
    if (!program.start(&error)) {
        printTo(stderr, QStringLiteral("tavlo-directory: ") + error);
        return 1;
    }
    const int code = QCoreApplication::exec();
    program.log().note(QStringLiteral("stopped"));
    return code;
}
