#include "ServerParts.h"

ServerParts::ServerParts(ProgramFolders folders, UserInteraction& interaction)
    : engine(std::move(folders), interaction), autoUpdate(engine.folders(), interaction) {
    engine.attachContent(content, served);
}

ServerParts::~ServerParts() {
    shutdown();
    engine.setActivitySink(nullptr);
    // The engine outlives the content it was given: it must not reach it any more.
    engine.detachContent();
}

LoadResult ServerParts::load(StartupWindows& windows, MainWindowRestore* window) {
    return runLoadSequence(engine, windows, window);
}

void ServerParts::shutdown() {
    engine.shutdown();
    content.release();
}
