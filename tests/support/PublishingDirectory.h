#pragma once

// The built directory server publishing a release folder (--release), or none, from a
// temporary data folder on a loopback port the system had free. The test target defines
// TAVLO_DIRECTORY_PROGRAM (see tavlo_use_directory_program).

#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QProcess>

class PublishingDirectory {
public:
    // A null folder publishes no release; any other is passed on as it is.
    explicit PublishingDirectory(QString releaseFolder) : release_(std::move(releaseFolder)) {}
    ~PublishingDirectory() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the program and waits until it says it listens; false when it does not.
    bool start() {
        port_ = freeTcpPort();
        QStringList arguments{QStringLiteral("--listen"),
                              QStringLiteral("127.0.0.1:") + QString::number(port_),
                              QStringLiteral("--data"), data_.path()};
        if (!release_.isNull())
            arguments << QStringLiteral("--release") << release_;
        process_.start(QStringLiteral(TAVLO_DIRECTORY_PROGRAM), arguments);
        const QDeadlineTimer deadline(15000);
        while (!output_.contains("listening on") && !deadline.hasExpired() &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            output_ += process_.readAllStandardOutput();
        }
        return output_.contains("listening on");
    }
    // After a failed start: what the program said on its error output and its exit code.
    QByteArray errors() { return process_.readAllStandardError(); }
    int exitCode() {
        process_.waitForFinished(5000);
        return process_.state() == QProcess::NotRunning ? process_.exitCode() : -1;
    }

    quint16 port() const { return port_; }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }

private:
    QString release_;
    TempFolder data_;
    QProcess process_;
    QByteArray output_;
    quint16 port_ = 0;
};
