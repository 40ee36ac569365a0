#pragma once

// The Upload/Download window's controls as plain lists, for the peer exchange without widgets.

#include "TransferControls.h"

class PlainTransferControls : public TransferControls {
public:
    QStringList pane; // lines, without their CR LF
    QStringList servers;
    QStringList lanServers; // the entries of servers found on the local network
    int chosen = -1;
    QStringList files;
    QStringList selectedFiles;
    QString folder;
    QStringList localSelection;
    int localRefreshes = 0;
    QString selectedSize = QStringLiteral("0");
    QString currentFile = QStringLiteral("0");
    QString progress = QStringLiteral("0");

    void choose(const QString& address) {
        chosen = servers.indexOf(address);
        if (chosen < 0) {
            servers.append(address);
            chosen = servers.size() - 1;
        }
    }

    void appendTransferLine(const QString& line) override { pane.append(line); }
    QStringList serverEntries() const override { return servers; }
    QString chosenServer() const override {
        return chosen >= 0 && chosen < servers.size() ? servers[chosen] : QString();
    }
    void appendServer(const QString& address) override { servers.append(address); }
    void removeServer(int index) override {
        lanServers.removeOne(servers.value(index));
        servers.removeAt(index);
        if (chosen >= servers.size())
            chosen = -1;
    }
    void appendLanServer(const QString& address, const QString&) override {
        servers.append(address);
        lanServers.append(address);
    }
    void removeLanServer(const QString& address) override {
        if (lanServers.contains(address))
            removeServer(int(servers.indexOf(address)));
    }
    QStringList remoteFiles() const override { return files; }
    QStringList selectedRemoteFiles() const override { return selectedFiles; }
    void clearRemoteFiles() override {
        files.clear();
        selectedFiles.clear();
    }
    void appendRemoteFile(const QString& name) override { files.append(name); }
    QString localFolder() const override { return folder; }
    QStringList selectedLocalFiles() const override { return localSelection; }
    void refreshLocalFiles() override { ++localRefreshes; }
    void setSelectedSizeText(const QString& text) override { selectedSize = text; }
    void setCurrentFileText(const QString& text) override { currentFile = text; }
    void setProgressText(const QString& text) override { progress = text; }
};
