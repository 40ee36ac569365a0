#pragma once

#include <QString>

class EventSocket;
class ServerEngine;
class TransferControls;

// The client of the server directory: the server list (list.htm, cached as ips.dat), the file
// lists of other servers (files.htm, cached as address + ".dat" in the folder of ServerCache.h),
// and asking the directory to
// list or drop this server. Everything runs on the interface thread; the fetches and the
// connection test keep socket events running while they wait.
class DirectoryClient {
public:
    // At most this many addresses are taken from one server list.
    static constexpr int MaxServers = 199;
    // A fetched list page larger than this is a failed fetch.
    static constexpr qint64 MaxListBytes = 32 * 1024 * 1024;

    DirectoryClient(ServerEngine& engine, EventSocket& sckConnect);

    // The directory asked; the one the programs were built with unless changed (tests).
    QString directoryServerAddress() const { return directoryAddress_; }
    void setDirectoryServerAddress(const QString& address) { directoryAddress_ = address; }

    // Fetches list.htm into ips.dat and appends its addresses to the server choice.
    void LoadServerList(TransferControls& controls);
    // Tests the chosen server, fetches its files.htm into its cache file (ServerCacheFile) and
    // refills the remote file list from that file.
    void LoadRemoteFileList(TransferControls& controls);

    // The page of the directory that lists or drops this server, opened in the browser.
    QString addMeUrl() const;
    QString deleteMeUrl() const;
    void AddMeToServerList();
    void DeleteMeFromServerList();
    // Reloads the own share folder and says so.
    void RefreshServerDirectory();

private:
    bool probeServer(const QString& address);
    QString pageUrl(const char* page) const;
    QString withOwnPort(const QString& url) const;

    ServerEngine& engine_;
    EventSocket& sckConnect_;
    QString directoryAddress_;
};
