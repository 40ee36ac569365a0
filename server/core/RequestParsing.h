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

// The file asked for: the name, whatever its extension; empty for the root. Whether it is
// offered is the catalogue's to say.
std::optional<QString> GetRequestedFile(const QByteArray& request);

// True when the request asks for the head of an answer only (method HEAD).
bool IsHeadRequest(const QByteArray& request);

// True for a visit to the home page, the one the hit counter counts: the request line is a GET
// of the root itself ("GET / HTTP/1.1", any case). A query, another name or another method is
// none.
bool IsHomePageVisit(const QByteArray& request);

// The value of a header line of the request (name in any case, blanks around the value
// dropped), read from the lines after the request line up to the blank line; empty when the
// chunk holds none.
QByteArray RequestHeader(const QByteArray& request, QByteArrayView name);
