#pragma once

// The built directory server program, run from a temporary data folder on a port the system had
// free. The test target defines TAVLO_DIRECTORY_PROGRAM (see tavlo_use_directory_program).

#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>

class DirectoryProcess {
public:
    DirectoryProcess(QString dataFolder, QString listenHost,
                     QString checkSeconds = QStringLiteral("1"))
        : dataFolder_(std::move(dataFolder)), host_(std::move(listenHost)),
          checkSeconds_(std::move(checkSeconds)) {}
    ~DirectoryProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Options given after the usual ones (e.g. --release DIR).
    void setExtraArguments(QStringList arguments) { extra_ = std::move(arguments); }
    void setEnvironment(const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
    }

    // Starts the program and waits until it says it listens.
    bool start() {
        port_ = freeTcpPort();
        process_.start(QStringLiteral(TAVLO_DIRECTORY_PROGRAM),
                       QStringList{QStringLiteral("--listen"),
                                   host_ + u':' + QString::number(port_), QStringLiteral("--data"),
                                   dataFolder_, QStringLiteral("--check-seconds"), checkSeconds_} +
                           extra_);
        const QDeadlineTimer deadline(15000);
        while (!output_.contains("listening on") && !deadline.hasExpired() &&
               process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            output_ += process_.readAllStandardOutput();
        }
        return output_.contains("listening on");
    }
    // Sends the signal and returns the exit code, -1 when the program crashed or did not end.
    int stop(int signal) {
        ::kill(process_.processId(), signal);
        if (!process_.waitForFinished(10000) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        output_ += process_.readAllStandardOutput();
        return process_.exitCode();
    }
    // After a failed start: what the program said on its error output and its exit code.
    QByteArray errors() { return process_.readAllStandardError(); }
    int exitCode() {
        process_.waitForFinished(5000);
        return process_.state() == QProcess::NotRunning ? process_.exitCode() : -1;
    }
    quint16 port() const { return port_; }
    qint64 processId() const { return process_.processId(); }
    QString address() const { return host_ + u':' + QString::number(port_); }
    QByteArray output() {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

private:
    QString dataFolder_;
    QString host_;
    QString checkSeconds_;
    QStringList extra_;
    QProcess process_;
    QByteArray output_;
    quint16 port_ = 0;
};
