#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A system bus and an Avahi daemon of the test's own, in a temporary folder: the bus with a
// policy that lets the daemon and the test's clients in, the daemon on the loopback interface
// only, its runtime folder a private mount (so that it never meets a daemon of the machine).
// This process's clients reach them through DBUS_SYSTEM_BUS_ADDRESS, set by startBus() before
// the first client connects (the bus library reads it once). Both are stopped when the fixture
// goes, and die with the test process should it crash.
//
//   PrivateAvahi avahi;
//   if (!avahi.startBus() || !avahi.startDaemon()) QSKIP(qPrintable(avahi.why()));
class PrivateAvahi {
public:
    PrivateAvahi();
    ~PrivateAvahi();

    bool startBus();
    // Needs the private network (EnterPrivateNetwork) for its runtime folder.
    bool startDaemon();
    void stopDaemon();
    bool daemonRunning() const;
    QString why() const { return why_; }
    QByteArray daemonOutput();

private:
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments);
    void stop(QProcess& process);

    QTemporaryDir folder_;
    QProcess bus_;
    QProcess daemon_;
    QByteArray daemonOutput_;
    QString why_;
};
