#include "PrivateAvahi.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <sys/mount.h>
#include <sys/prctl.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {
const QStringList kSystemFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                 QStringLiteral("/sbin"), QStringLiteral("/bin")};

QString findProgram(const QString& name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, kSystemFolders) : found;
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Bounded wait with the event loop running.
template <typename Condition> bool waitFor(Condition done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
} // namespace

PrivateAvahi::PrivateAvahi() = default;

PrivateAvahi::~PrivateAvahi() {
    stop(daemon_);
    stop(bus_);
}

bool PrivateAvahi::startProcess(QProcess& process, const QString& program,
                                const QStringList& arguments) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A test that crashes takes its daemons along.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        why_ = program + QStringLiteral(" does not start: ") + process.errorString();
        return false;
    }
    return true;
}

void PrivateAvahi::stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

bool PrivateAvahi::startBus() {
    const QString program = findProgram(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    if (!folder_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString socket = folder_.filePath(QStringLiteral("system_bus_socket"));
    const QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>system</type>\n"
        "  <listen>unix:path=" +
        QFile::encodeName(socket) +
        "</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow user=\"*\"/>\n"
        "    <allow own=\"*\"/>\n"
        "    <allow send_destination=\"*\"/>\n"
        "    <allow receive_sender=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    const QString configPath = folder_.filePath(QStringLiteral("bus.conf"));
    if (!writeText(configPath, config)) {
        why_ = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    if (!startProcess(bus_, program,
                      {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile")}))
        return false;
    if (!waitFor([&] { return QFileInfo::exists(socket); }, 10000)) {
        why_ = QStringLiteral("the test's system bus did not start: ") +
               QString::fromLocal8Bit(bus_.readAll());
        return false;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
    return true;
}

bool PrivateAvahi::startDaemon() {
    const QString program = findProgram(QStringLiteral("avahi-daemon"));
    if (program.isEmpty()) {
        why_ = QStringLiteral("avahi-daemon is not installed");
        return false;
    }
    // The daemon keeps its pid file in a fixed folder: a private, empty one in this namespace.
    static bool runtimeMounted = false;
    if (!runtimeMounted) {
        const QByteArray runtime = "/run/avahi-daemon";
        QDir().mkpath(QString::fromLatin1(runtime));
        if (mount("tmpfs", runtime.constData(), "tmpfs", 0, "mode=0755") != 0) {
            why_ = QStringLiteral("cannot give the daemon a private runtime folder: ") +
                   QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        runtimeMounted = true;
    }
    // IPv4 on the loopback interface only: the multicast of IPv6 has no route there.
    const QByteArray config = "[server]\n"
                              "host-name=tavlotest\n"
                              "domain-name=local\n"
                              "use-ipv4=yes\n"
                              "use-ipv6=no\n"
                              "allow-interfaces=lo\n"
                              "enable-dbus=yes\n"
                              "ratelimit-interval-usec=1000000\n"
                              "ratelimit-burst=1000\n"
                              "[wide-area]\n"
                              "enable-wide-area=no\n"
                              "[publish]\n"
                              "publish-hinfo=no\n"
                              "publish-workstation=no\n";
    const QString configPath = folder_.filePath(QStringLiteral("avahi-daemon.conf"));
    if (!writeText(configPath, config)) {
        why_ = QStringLiteral("cannot write the daemon's configuration");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QString::fromLocal8Bit(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")));
    daemon_.setProcessEnvironment(environment);
    daemonOutput_.clear();
    if (!startProcess(daemon_, program,
                      {QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                       QStringLiteral("--no-rlimits"), QStringLiteral("--no-proc-title"),
                       QStringLiteral("-f"), configPath}))
        return false;
    const bool started = waitFor(
        [&] {
            daemonOutput_ += daemon_.readAll();
            return daemonOutput_.contains("Server startup complete") ||
                   daemon_.state() == QProcess::NotRunning;
        },
        15000);
    if (!started || daemon_.state() == QProcess::NotRunning) {
        why_ = QStringLiteral("the test's Avahi daemon did not start: ") +
               QString::fromLocal8Bit(daemonOutput_);
        stop(daemon_);
        return false;
    }
    return true;
}

void PrivateAvahi::stopDaemon() {
    stop(daemon_);
}

bool PrivateAvahi::daemonRunning() const {
    return daemon_.state() != QProcess::NotRunning;
}

QByteArray PrivateAvahi::daemonOutput() {
    daemonOutput_ += daemon_.readAll();
    return daemonOutput_;
}
