#include "ServerParts.h"

ServerParts::ServerParts(ProgramFolders folders, UserInteraction& interaction)
    : engine(std::move(folders), interaction) {
    engine.attachContent(content, served);
}

ServerParts::~ServerParts() {
    shutdown();
    // The engine outlives the content it was given: it must not reach it any more.
    engine.detachContent();
}

void ServerParts::shutdown() {
    engine.shutdown();
    content.release();
}
