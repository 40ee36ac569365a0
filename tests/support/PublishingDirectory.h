#pragma once

// The built directory server publishing a release folder (--release), or none, from a
// temporary data folder on a loopback port the system had free. The test target defines
// TAVLO_DIRECTORY_PROGRAM (see tavlo_use_directory_program).

#include "DirectoryProcess.h"

class PublishingDirectory {
public:
    // A null folder publishes no release; any other is passed on as it is.
    explicit PublishingDirectory(const QString& releaseFolder)
        : process_(data_.path(), QStringLiteral("127.0.0.1")) {
        if (!releaseFolder.isNull())
            process_.setExtraArguments({QStringLiteral("--release"), releaseFolder});
    }

    // Starts the program and waits until it says it listens; false when it does not.
    bool start() { return process_.start(); }
    QByteArray errors() { return process_.errors(); }
    int exitCode() { return process_.exitCode(); }
    quint16 port() const { return process_.port(); }
    QString address() const { return process_.address(); }

private:
    TempFolder data_;
    DirectoryProcess process_;
};
