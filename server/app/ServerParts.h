#pragma once

#include "ServerEngine.h"
#include "SiteContent.h"
#include "SiteServing.h"

class UserInteraction;

// The server's parts below the windows, wired together: the engine with the share folder's
// content attached, and the view of it that connections serve from. Built once by the program
// and by tests alike.
class ServerParts {
public:
    ServerParts(ProgramFolders folders, UserInteraction& interaction);
    ~ServerParts();
    ServerParts(const ServerParts&) = delete;
    ServerParts& operator=(const ServerParts&) = delete;

    // The engine's end of the run, then the content's: the hit count still waiting is written
    // and the page store and catalogue let go. Later calls do nothing more.
    void shutdown();

    ServerEngine engine;
    SiteContent content{engine};
    SiteServing served{engine, content};
};
