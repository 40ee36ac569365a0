#pragma once

#include "ActiveConnections.h"
#include "AutoUpdate.h"
#include "LoadSequence.h"
#include "PeerExchange.h"
#include "ServerEngine.h"
#include "SiteContent.h"
#include "SiteServing.h"

class MainWindowRestore;
class StartupWindows;
class UserInteraction;

// The server's parts below the windows, made and wired in this one place: the engine, the share
// folder's content, the view of it that connections serve from, the exchange with other servers,
// the table of active connections and the update check. Each is given the parts it uses. Built
// once by the program and by tests alike, and loaded the same way.
class ServerParts {
public:
    ServerParts(ProgramFolders folders, UserInteraction& interaction);
    ~ServerParts();
    ServerParts(const ServerParts&) = delete;
    ServerParts& operator=(const ServerParts&) = delete;

    // The load sequence: share folder and address (asking through `windows` at the first run),
    // content, listening, the restored options and, given the windows, their panels, skins and
    // tray.
    LoadResult load(StartupWindows& windows, MainWindowRestore* window = nullptr);

    // The engine's end of the run, then the content's: the hit count still waiting is written
    // and the page store and catalogue let go. Later calls do nothing more.
    void shutdown();

    // What the exchange with other servers uses of this server (for another PeerExchange too).
    DirectoryClientParts peerSide();

    ServerEngine engine;
    SiteContent content{engine.folders(),  engine.share(),       engine.report(),
                        engine.activity(), engine.interaction(), engine.settings(),
                        engine.counters()};
    SiteServing served{engine.folders(), engine.share(), engine.uploadPolicy(), engine.activity(),
                       content};
    AutoUpdate autoUpdate;
    PeerExchange peers{peerSide()};
    // Lives as long as the program: when the table is next rebuilt carries over from one
    // opening of the Active Connections window to the next.
    ActiveConnections connections{engine.interaction(), [this] { return engine.pool(); }};
};
