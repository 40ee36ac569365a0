#pragma once

// The one rule for names of the share folder. The page store and the catalogue list only names
// that pass it, a request for a name that fails it matches nothing, and a peer can upload only
// under a name that passes the stricter upload rule. So a name is offered exactly when it can
// be fetched, and no name can break an entry line of files.htm or display as something else.
//
//   if (!IsShareName(name)) skip();              // listing, request
//   if (!IsUploadableName(name)) refuse();       // upload command

#include <QByteArray>
#include <QString>

#include <optional>

// True when the name can be a file of the share folder as offered, requested or uploaded:
// - not empty and not beginning with '.' (hidden entries, "." and "..");
// - no folder part: neither '/' nor '\';
// - none of < > " | (they would break the entry line or the markup around it);
// - no character of the Unicode categories Cc (controls: U+0000-U+001F, U+007F-U+009F, so
//   U+0085 too) or Cf (format characters, which are invisible or reorder the text: U+200B-U+200F,
//   U+202A-U+202E such as the right-to-left override, U+2060-U+2064, U+FEFF, U+E0001...);
// - no U+FFFD and no unpaired surrogate (bytes that were not UTF-8 cannot be opened again by
//   that name).
bool IsShareName(const QString& name);

// True when a peer may create a file of this name: IsShareName, and also no ".." anywhere, none
// of : ? * (names other systems refuse or read as patterns), no blank at its start and no blank
// or '.' at its end (look-alikes of other names that some systems cannot open). Names received
// are made NFC first (ReceivedName).
bool IsUploadableName(const QString& name);

// A name as received, in the one form names are stored and compared in (NFC): "café" sent
// composed or decomposed is one name.
QString ReceivedName(const QString& name);

// A received name's UTF-8 bytes as that name (ReceivedName); nothing when they are not UTF-8.
// A byte-order mark at its start stays part of the name (which IsShareName then refuses), so a
// name is never stored as another than was sent.
std::optional<QString> ReceivedNameFromUtf8(const QByteArray& bytes);

// True for names of pages: ending in .htm or .html, any case.
bool IsPageName(const QString& name);
