#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a browser request. Only the text between the first "/" and the marker " HTTP/" is
// looked at; the method and the headers never are. A request whose first "/" comes after the
// marker, or that has a "/" but no marker, cannot be parsed: the functions answer nothing
// (std::nullopt) and the connection is dropped.
//
// The name is the path with a "?query" part dropped and its percent-escapes decoded (UTF-8),
// so that names with blanks or non-ASCII letters can be fetched. A name that cannot be a file of
// the share folder (IsShareName: a folder part, a control or format character...) matches
// nothing (empty result).

// The page asked for: "index.htm" for the root, the name when it contains ".htm" (exact case),
// otherwise empty.
std::optional<QString> GetRequestedPage(const QByteArray& request);

// The download asked for: the name when the request up to the marker and the name itself hold
// one of the download extensions (compared in upper case), otherwise empty.
std::optional<QString> GetRequestedFile(const QByteArray& request);

// True when the name holds one of the download extensions (in any case).
bool HasDownloadExtension(const QString& name);

// "HTTP/1.1 200", CR LF, "Content-Length: " and the body's byte count, CR LF, CR LF, the body.
QByteArray BuildPageResponse(const QByteArray& body);
