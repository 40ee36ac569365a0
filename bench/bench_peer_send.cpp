// Sends one file to another server as "Upload >" does: a server engine's peer exchange, the
// upload sender and its socket, without a window. Prints the seconds from the press to the end
// of the upload and this process's peak resident memory in MB.
//
//   bench_peer_send ADDRESS FOLDER NAME

#include "PeerExchange.h"
#include "ServerParts.h"
#include "TransferControls.h"
#include "UserInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Nobody answers: every box is printed and declined.
class PrintedInteraction : public UserInteraction {
public:
    void message(const QString& text, Icon, const QString&) override { print(text); }
    void notice(const QString& text, Icon) override { print(text); }
    bool askYesNo(const QString& text, const QString&) override {
        print(text);
        return false;
    }
    QString inputBox(const QString& prompt, const QString&, const QString&) override {
        print(prompt);
        return {};
    }
    bool openDocument(const QString&) override { return false; }
    bool startProcess(const QString&, const QStringList&) override { return false; }

private:
    static void print(const QString& text) { std::fprintf(stderr, "box: %s\n", qPrintable(text)); }
};

class Controls : public TransferControls {
public:
    Controls(QString address, QString folder, QString name)
        : address_(std::move(address)), folder_(std::move(folder)), name_(std::move(name)) {}
    void appendTransferLine(const QString& line) override {
        std::fprintf(stderr, "pane: %s\n", qPrintable(line));
    }
    QStringList serverEntries() const override { return {address_}; }
    QString chosenServer() const override { return address_; }
    void appendServer(const QString&) override {}
    void removeServer(int) override {}
    void appendLanServer(const QString&, const QString&) override {}
    void removeLanServer(const QString&) override {}
    QStringList remoteFiles() const override { return {}; }
    QStringList selectedRemoteFiles() const override { return {}; }
    void clearRemoteFiles() override {}
    void appendRemoteFile(const QString&) override {}
    QString localFolder() const override { return folder_; }
    QStringList selectedLocalFiles() const override { return {name_}; }
    void refreshLocalFiles() override {}
    void setSelectedSizeText(const QString&) override {}
    void setCurrentFileText(const QString&) override {}
    void setProgressText(const QString&) override {}

private:
    QString address_, folder_, name_;
};

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_peer_send ADDRESS FOLDER NAME\n");
        return 2;
    }
    QTemporaryDir programFolder;
    PrintedInteraction interaction;
    ServerParts parts(programFolder.path(), interaction);
    ServerEngine& engine = parts.engine;
    PeerExchange peers(parts.peerSide());
    Controls controls(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                      QString::fromLocal8Bit(argv[3]));
    QElapsedTimer clock;
    clock.start();
    peers.uploads().UploadBatch(controls);
    std::printf("%.3f %.1f\n", clock.elapsed() / 1000.0, peakRssMb());
    return 0;
}
