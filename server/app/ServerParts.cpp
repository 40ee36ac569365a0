#include "ServerParts.h"

ServerParts::ServerParts(ProgramFolders folders, UserInteraction& interaction)
    : engine(std::move(folders), interaction), autoUpdate(engine.folders(), interaction) {}

ServerParts::~ServerParts() {
    shutdown();
    engine.activity().setSink(nullptr);
    // The engine outlives the content its connections serve: they go first.
    engine.closeConnections();
}

LoadResult ServerParts::load(StartupWindows& windows, MainWindowRestore* window) {
    return runLoadSequence(engine, content, served, windows, window);
}

DirectoryClientParts ServerParts::peerSide() {
    return {engine.folders(),
            engine.interaction(),
            engine.settings(),
            engine.share(),
            engine.listener(),
            engine.lan(),
            [this] { served.reloadShareFolder(); }};
}

void ServerParts::shutdown() {
    engine.shutdown();
    content.release();
}
