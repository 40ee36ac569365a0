#pragma once

// The share folder's content on the real parts it is built on (settings, logs, the activity
// pane's port, the share's location, the counters, the upload policy), without the engine or the
// rest of the program: what the content's constructors ask for, and no more.

#include "ActivityFeed.h"
#include "ActivityReport.h"
#include "AppSettings.h"
#include "ProgramFolders.h"
#include "ServerCounters.h"
#include "ServerLogs.h"
#include "ShareLocation.h"
#include "SiteContent.h"
#include "SiteServing.h"
#include "UploadPolicy.h"

class UserInteraction;

struct ContentParts {
    ContentParts(ProgramFolders programFolders, UserInteraction& ui)
        : folders(std::move(programFolders)), interaction(ui) {}
    ~ContentParts() { content.release(); }
    ContentParts(const ContentParts&) = delete;
    ContentParts& operator=(const ContentParts&) = delete;

    ProgramFolders folders;
    UserInteraction& interaction;
    AppSettings settings;
    ServerLogs logs{folders};
    ActivityFeed activity;
    ActivityReport report{logs, activity};
    ShareLocation share;
    ServerCounters counters;
    UploadPolicy uploadPolicy{settings};
    SiteContent content{folders, share, report, activity, interaction, settings, counters};
    SiteServing served{folders, share, uploadPolicy, activity, content};
};
