#pragma once

#include "ServerListClient.h"
#include "ServerListSteps.h"

#include <QString>

#include <functional>

class AppSettings;
class EventSocket;
class LanDiscovery;
class ProgramFolders;
class ShareLocation;
class TransferControls;
class UserInteraction;
struct LanServer;

// The client of the server directory: the server list (list.htm, cached as ips.dat), the file
// lists of other servers (files.htm, cached as address + ".dat" in the folder of ServerCache.h),
// and asking the directory to list or drop this server. LoadServerList and LoadRemoteFileList
// are the Upload/Download window's own operations, which it waits out: they wait for each step
// of the server-list client with socket events running.
// What the client uses of this server: its files and boxes, its address and port (the "Port"
// setting until it listens), the servers found on the local network, and the reload of its own
// share folder that "Refresh Server Directory" asks for.
struct DirectoryClientParts {
    const ProgramFolders& folders;
    UserInteraction& interaction;
    const AppSettings& settings;
    const ShareLocation& share;
    const EventSocket& listener;
    LanDiscovery& lan;
    std::function<void()> reloadShareFolder;
};

class DirectoryClient {
public:
    // A server that does not take a connection within this long is passed over (shorter in
    // tests).
    static constexpr int DefaultConnectSeconds = 5;

    DirectoryClient(DirectoryClientParts parts, EventSocket& sckConnect);
    void setConnectSeconds(int seconds) { client_.setConnectSeconds(seconds); }

    // The directory asked: the setting DirectoryServer (the built-in one when it is missing),
    // empty for none (also when the setting is not valid); changed by ChooseDirectoryServer() and
    // by tests.
    QString directoryServerAddress() const { return directoryAddress_; }
    void setDirectoryServerAddress(const QString& address) {
        directoryAddress_ = address;
        refused_.clear();
    }
    // Settings > Directory Server…: asks for the address (checked as a typed server address);
    // an empty answer, once confirmed, means the local network only. Stored at once.
    void ChooseDirectoryServer();

    // Fetches list.htm into ips.dat and appends its addresses to the server choice, then the
    // servers found on the local network that it does not hold yet. Without a directory server
    // only the latter, with no word of a directory.
    void LoadServerList(TransferControls& controls);
    // A server found or lost on the local network while the choice is shown.
    static void AddLanServer(TransferControls& controls, const LanServer& server);
    static void RemoveLanServer(TransferControls& controls, const LanServer& server);
    LanDiscovery& lan();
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
    // The fetch steps, said in the window's transfer pane.
    ServerListSteps steps(TransferControls& controls);
    void loadDirectoryList(TransferControls& controls);
    QString pageUrl(const char* page) const;
    QString withOwnPort(const QString& url) const;
    // The address is this server (its port, and its address or one of the machine's).
    bool isOwnServer(const QString& address) const;

    DirectoryClientParts parts_;
    ServerListClient client_;
    QString directoryAddress_;
    QString refused_; // the setting's text when it was not valid
};
