#pragma once

#include "ActivityFeed.h"
#include "ActivityReport.h"
#include "AppSettings.h"
#include "EventSocket.h"
#include "LanDiscovery.h"
#include "ProgramFolders.h"
#include "ReceivedFiles.h"
#include "ServerCounters.h"
#include "ServerLogs.h"
#include "ShareLocation.h"
#include "UploadPolicy.h"

#include <QObject>
#include <QString>

#include <memory>

class ConnectionPool;
class ServedContent;
class UserInteraction;

// The server without its windows and its content: the parts everything is built on (settings,
// logs, the activity pane port, the share's location, the counters, the upload policy), the
// listener and the connection slots. It owns them and hands each part to what uses it; the main
// window holds one and displays it.
class ServerEngine : public QObject {
    Q_OBJECT
public:
    ServerEngine(ProgramFolders folders, UserInteraction& interaction, QObject* parent = nullptr);
    ~ServerEngine() override;

    // Where the program's shipped and written files lie.
    const ProgramFolders& folders() const { return folders_; }
    AppSettings& settings() { return settings_; }
    UserInteraction& interaction() { return interaction_; }
    ServerLogs& logs() { return logs_; }
    // The activity pane, and the entries connections, requests and uploads leave there and in
    // the logs.
    ActivityFeed& activity() { return activity_; }
    ActivityReport& report() { return report_; }
    // The share folder and the address visitors use.
    ShareLocation& share() { return share_; }
    const ShareLocation& share() const { return share_; }
    ServerCounters& counters() { return counters_; }
    UploadPolicy& uploadPolicy() { return uploadPolicy_; }
    // What every upload reaches of these.
    UploadParts uploadParts() { return {share_, uploadPolicy_, report_, counters_}; }

    int maxConnections() const { return maxConnections_; }
    void setMaxConnections(int count) { maxConnections_ = count; }

    // Socket 0 of the pool: listens on every local address.
    EventSocket& listener() { return listener_; }
    // Listens on the port; on failure the activity pane says which port and why, and it throws.
    // While it listens, the server is announced on the local network and looks for the others
    // there; without a daemon for that, the pane says so once and the server goes on.
    void startListening(quint16 port);

    // Servers on the local network (this one announced while listening, the others found).
    LanDiscovery& lan() { return lan_; }

    // Connection sockets 1 to count behind the listener, serving `content`, created once at
    // start-up; nullptr before that. The content must outlive the pool (closeConnections()).
    void createConnectionPool(int count, ServedContent& content);
    ConnectionPool* pool() const { return pool_.get(); }
    // Every connection closed and the slots gone, before the content they serve goes.
    void closeConnections();

    // Orderly end of the run: no more connections, logs closed with every line written.
    void shutdown();

private:
    ProgramFolders folders_;
    UserInteraction& interaction_;
    AppSettings settings_;
    ServerLogs logs_;
    ActivityFeed activity_;
    ActivityReport report_{logs_, activity_};
    ShareLocation share_;
    ServerCounters counters_;
    UploadPolicy uploadPolicy_{settings_};
    int maxConnections_ = 50;
    EventSocket listener_;
    LanDiscovery lan_;
    std::unique_ptr<ConnectionPool> pool_;
};
