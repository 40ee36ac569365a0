#pragma once

#include "ActivitySink.h"
#include "AppSettings.h"
#include "EventSocket.h"
#include "LanDiscovery.h"
#include "ProgramFolders.h"
#include "ServerLogs.h"
#include "SkinSelection.h"

#include <QObject>
#include <QString>

#include <memory>

class ConnectionPool;
class ServedContent;
class SiteContent;
class UserInteraction;

// The server without its windows: the values everything is built on, the settings, the logs,
// the activity pane port and the listener. The main window holds one and displays it.
class ServerEngine : public QObject {
    Q_OBJECT
public:
    ServerEngine(ProgramFolders folders, UserInteraction& interaction, QObject* parent = nullptr);
    ~ServerEngine() override;

    // Where the program's shipped and written files lie.
    const ProgramFolders& folders() const { return folders_; }
    // Path of a file of the share folder.
    QString shareFile(const QString& name) const;

    QString shareFolder() const { return shareFolder_; }
    void setShareFolder(const QString& folder);
    QString localIP() const { return localIP_; }
    void setLocalIP(const QString& address);

    AppSettings& settings() { return settings_; }
    UserInteraction& interaction() { return interaction_; }
    ServerLogs& logs() { return logs_; }

    void setActivitySink(ActivitySink* sink) { activity_ = sink; }
    void appendActivity(const QString& text, const QColor& colour = ActivityColour::Black);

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

    // Counters shown beside "Hits:", "Downloads:" and "Uploads:".
    qint64 hitCount() const { return hitCount_; }
    qint64 downloadCount() const { return downloadCount_; }
    qint64 uploadCount() const { return uploadCount_; }
    void setHitCount(qint64 count);
    void setDownloadCount(qint64 count);
    void setUploadCount(qint64 count);

    // "Allow Uploading": shown by the menu's check mark, kept in the setting "Uploading",
    // written the moment it changes.
    bool uploadingAllowed() const { return uploadingAllowed_; }
    void setUploadingAllowed(bool on);
    // Largest browser upload taken, from the setting "MaxUploadMB" (MiB; its default when the
    // text is not a whole number of at least 0).
    qint64 maxUploadBytes() const;

    // Page store, catalogue, file types and hit counter of the share folder, and what serving
    // sees of them. They belong to a layer above the engine: the program's start-up makes them
    // and attaches them before anything asks for them, and detaches them before they go.
    void attachContent(SiteContent& content, ServedContent& served);
    void detachContent();
    SiteContent& content() { return *content_; }
    ServedContent& served() { return *served_; }

    // The background texture of the windows: the skin menu's marks and CurrentSkinIndex.
    SkinSelection& skins() { return skins_; }

    // Connection sockets 1 to count behind the listener, created once at start-up; nullptr
    // before that.
    void createConnectionPool(int count);
    ConnectionPool* pool() const { return pool_.get(); }

    // Orderly end of the run: no more connections, logs closed with every line written.
    void shutdown();

signals:
    void shareFolderChanged(const QString& folder);
    void localIPChanged(const QString& address);
    void countersChanged();
    void uploadingAllowedChanged(bool on);

private:
    ProgramFolders folders_;
    UserInteraction& interaction_;
    AppSettings settings_;
    SkinSelection skins_{settings_};
    ServerLogs logs_;
    ActivitySink* activity_ = nullptr;
    QString shareFolder_;
    QString localIP_;
    int maxConnections_ = 50;
    qint64 hitCount_ = 0;
    qint64 downloadCount_ = 0;
    qint64 uploadCount_ = 0;
    bool uploadingAllowed_ = false;
    EventSocket listener_;
    LanDiscovery lan_;
    SiteContent* content_ = nullptr;
    ServedContent* served_ = nullptr;
    std::unique_ptr<ConnectionPool> pool_;
};
