#pragma once

#include <QString>

// Which names an upload (from a peer or a browser) may create in the share folder.
//
//   if (!IsReceivableName(name)) refuse();                 // never written
//   if (IsShareNameTaken(share, name)) alreadyExists();    // never replaced, any case

// The pages and templates the server writes or reads itself: an upload never takes one of
// these names, even while the share folder has no such file, so it cannot become the site's
// index, its file list, its error pages or the template of one of them.
bool IsServerPageName(const QString& name);

// The upload name rule (IsAcceptableUploadName), not a server page, and short enough for a
// file name on disk (255 bytes of UTF-8).
bool IsReceivableName(const QString& name);

// True when the folder holds an entry of that name in any case (hidden ones included).
bool IsShareNameTaken(const QString& folder, const QString& name);
