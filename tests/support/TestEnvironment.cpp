#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>

#include <cstdlib>

void useTemporarySettingsStore() {
    static QTemporaryDir* store = new QTemporaryDir; // lives until the process ends
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(store->path()));
    qputenv("HOME", QFile::encodeName(store->path()));
    // No test reaches the machine's system bus (and through it the Avahi daemon that would
    // announce test servers on the real network): a test that wants a daemon starts its own.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(store->path()) + "/no-system-bus");
}

void clearSettings() {
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavlo_WebServer"),
                QStringLiteral("Tavlo_WebServer"));
    s.clear();
    s.sync();
}

TempProgramFolder::TempProgramFolder() {
    QDirIterator it(QStringLiteral(TAVLO_DATA_DIR), QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.fileName() == QLatin1String("CMakeLists.txt"))
            continue;
        QFile::copy(info.filePath(), dir_.filePath(info.fileName()));
    }
}

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fixture cut short (a full disk) would fail its test far from the cause: say it here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        qFatal("cannot write the test file %s: %s", qPrintable(path),
               qPrintable(file.errorString()));
    return path;
}

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint16 freeTcpPort() {
    // Picked below the system's range for ports it hands out by itself: a port from that range,
    // once let go, can be handed at once to another test's server listening on port 0 or to an
    // outgoing connection, and the program given it would then fail to listen. Probed the way
    // the server listens (every address, both families), so the port is free for it too.
    int firstEphemeral = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        firstEphemeral = range.readAll().simplified().split(' ').value(0).toInt();
    constexpr int lowest = 20000;
    for (int tries = 0; firstEphemeral > lowest + 1000 && tries < 200; ++tries) {
        const auto port = quint16(QRandomGenerator::global()->bounded(lowest, firstEphemeral));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}
