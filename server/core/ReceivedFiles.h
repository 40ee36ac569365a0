#pragma once

#include <QString>

class ActivityReport;
class ServerCounters;
class ShareLocation;
class UploadHost;
class UploadPolicy;

// What every upload reaches beyond its connection: where files go, whether uploads are taken and
// how large, the pane and logs, and the Uploads counter.
struct UploadParts {
    ShareLocation& share;
    const UploadPolicy& policy;
    ActivityReport& report;
    ServerCounters& counters;
};

// What every upload, from a peer or a browser, goes through: which names it may create in the
// share folder, and what a received file leaves behind.
//
//   if (!IsReceivableName(name)) refuse();                 // never written
//   if (host.shareNameTaken(name)) alreadyExists();         // never replaced, any case
//   AnnounceReceivedFile(parts, host, name);               // once it has its name

// The pages and templates the server writes or reads itself: an upload never takes one of
// these names, even while the share folder has no such file, so it cannot become the site's
// index, its file list, its error pages or the template of one of them.
bool IsServerPageName(const QString& name);

// The upload name rule (IsAcceptableUploadName, which also bounds the length on disk), and no
// page at all: a page sent by anyone would be served as the owner's, from the owner's address
// (the owner adds pages through the window or the folder).
bool IsReceivableName(const QString& name);

// True when the folder holds an entry of that name in any case (hidden ones included), names on
// disk compared in the form received names have (ReceivedName). It lists the folder: for the
// share folder ask what the server knows of its names (UploadHost::shareNameTaken) instead.
bool IsShareNameTaken(const QString& folder, const QString& name);

// A file has been received and named: the pane and the server log say so, Uploads counts it,
// the file is offered, and the share folder is reloaded (soon, off the event loop) so that
// files.htm lists it.
void AnnounceReceivedFile(const UploadParts& parts, UploadHost& host, const QString& name);
