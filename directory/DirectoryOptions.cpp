#include "DirectoryOptions.h"

#include "HostPort.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr int kMaxCheckSeconds = 7 * 24 * 3600;

CommandLine failure(const QString& text) {
    CommandLine line;
    line.kind = CommandLine::Error;
    line.text = text;
    return line;
}
} // namespace

std::optional<ListenAddress> ParseListenAddress(const QString& text) {
    const std::optional<HostPort> split = SplitHostPort(text, PortUse::Listen);
    QHostAddress address;
    if (!split || !split->port || !address.setAddress(split->host) || !address.scopeId().isEmpty())
        return std::nullopt;
    // "::" takes IPv4 peers too, as most servers that listen on it do.
    if (address == QHostAddress(QHostAddress::AnyIPv6))
        address = QHostAddress(QHostAddress::Any);
    return ListenAddress{address, *split->port};
}

QString ListenAddressText(const QHostAddress& address, quint16 port) {
    QString host;
    if (address == QHostAddress(QHostAddress::Any))
        host = QStringLiteral("[::]");
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + address.toString() + QLatin1Char(']');
    else
        host = address.toString();
    return host + QLatin1Char(':') + QString::number(port);
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The server directory of Tavlo WebServer: it lists the servers that asked to be listed\n"
        "and still answer, at /list.htm. A server asks with /add.htm and leaves with\n"
        "/delete.htm (add ?port=N when it does not listen on port 80)."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Address and port to listen on (default 0.0.0.0:8000). 0.0.0.0 takes IPv4 "
                       "peers on every interface, [::] IPv6 and IPv4 peers, 127.0.0.1 only this "
                       "machine."),
        QStringLiteral("HOST:PORT"), QStringLiteral("0.0.0.0:8000"));
    const QCommandLineOption data(
        QStringLiteral("data"),
        QStringLiteral("Folder for the servers (servers.db, unless --store says otherwise) and the "
                       "page list.htm, which "
                       "another web server may serve from there (default: the current folder; "
                       "made when missing)."),
        QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption store(
        QStringLiteral("store"),
        QStringLiteral("Where the servers are kept: sqlite:FILE (default sqlite:DATA/servers.db; "
                       "a servers.dat in the data folder is read into a new file once), or "
                       "postgresql://[USER[:PASSWORD]@][HOST][:PORT][/DATABASE] for several "
                       "directory nodes that share one list and its tests (what the URL leaves "
                       "out comes from PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE)."),
        QStringLiteral("STORE"));
    const QCommandLineOption check(
        QStringLiteral("check-seconds"),
        QStringLiteral("Seconds between tests of every listed server (default 300). A server that "
                       "fails two tests in a row is dropped."),
        QStringLiteral("N"), QStringLiteral("300"));
    const QCommandLineOption release(
        QStringLiteral("release"),
        QStringLiteral("Folder of the release the servers update to: tavlowebserverupdate.exe, "
                       "its signature tavlowebserverupdate.exe.sig and VERSION (the build "
                       "number, such as 1.1.0), served at /index.htm and under their names "
                       "(default: no release)."),
        QStringLiteral("DIR"));
    parser.addOptions({listen, data, store, check, release});

    QStringList named = arguments;
    if (!named.isEmpty())
        named.first() = QStringLiteral("tavlo-directory"); // for the usage line, not a path
    if (!parser.parse(named))
        return failure(parser.errorText());
    if (parser.isSet(helpOption))
        return {CommandLine::Help, {}, parser.helpText()};
    if (parser.isSet(versionOption))
        return {CommandLine::Version,
                {},
                QStringLiteral("tavlo-directory ") + QCoreApplication::applicationVersion()};
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("Unexpected argument '") +
                       parser.positionalArguments().constFirst() + QLatin1Char('\''));

    CommandLine line;
    const std::optional<ListenAddress> where = ParseListenAddress(parser.value(listen));
    if (!where)
        return failure(QStringLiteral("--listen wants HOST:PORT with an IP address, such as "
                                      "0.0.0.0:8000, 127.0.0.1:8000 or [::]:8000; got '") +
                       parser.value(listen) + QLatin1Char('\''));
    line.options.listenAddress = where->address;
    line.options.listenPort = where->port;

    const QString folder = parser.value(data);
    if (folder.isEmpty())
        return failure(QStringLiteral("--data wants a folder"));
    line.options.dataFolder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));

    if (parser.isSet(store)) {
        const std::optional<StoreLocation> location = ParseStoreLocation(parser.value(store));
        if (!location)
            return failure(QStringLiteral("--store wants sqlite:FILE or postgresql://…; got '") +
                           parser.value(store) + QLatin1Char('\''));
        line.options.store = *location;
    } else {
        line.options.store = {
            StoreLocation::Sqlite, line.options.dataFolder + QStringLiteral("/servers.db"), {}};
    }

    bool number = false;
    const int seconds = parser.value(check).toInt(&number);
    if (!number || seconds < 1 || seconds > kMaxCheckSeconds)
        return failure(
            QStringLiteral("--check-seconds wants a whole number of seconds from 1 to ") +
            QString::number(kMaxCheckSeconds) + QStringLiteral("; got '") + parser.value(check) +
            QLatin1Char('\''));
    line.options.checkSeconds = seconds;

    if (parser.isSet(release)) {
        const QString releaseFolder =
            QDir::cleanPath(QDir::current().absoluteFilePath(parser.value(release)));
        if (parser.value(release).isEmpty() || !QFileInfo(releaseFolder).isDir())
            return failure(QStringLiteral("--release wants an existing folder; got '") +
                           parser.value(release) + QLatin1Char('\''));
        line.options.releaseFolder = releaseFolder;
    }
    return line;
}
