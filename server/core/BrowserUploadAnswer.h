#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HTTP answers of browser uploads: a status line, headers and a short page in the style of
// the site's pages. Every text given is HTML-escaped here.
//
//   BrowserUploadAnswer(201, "Received", {"photo.jpg"});
QByteArray BrowserUploadAnswer(int status, const QString& title, const QStringList& lines = {});

// "HTTP/1.1 100 Continue" and its blank line: a client that asked may now send the body.
QByteArray ContinueAnswer();

namespace BrowserUploadTexts {
inline constexpr char Received[] = "received";
inline constexpr char Exists[] = "already exists";
inline constexpr char Refused[] = "refused";
inline constexpr char PageRefused[] = "refused: web pages (.htm, .html) are not taken from uploads";
inline constexpr char Off[] = "Uploading is switched off on this server.";
inline constexpr char TooLarge[] = "The upload is larger than this server takes";
inline constexpr char NoSpace[] = "There is not enough free disk space on the server.";
inline constexpr char NoLength[] = "The upload must say its length.";
inline constexpr char BadRequest[] = "The upload request cannot be read.";
inline constexpr char NotStored[] = "The file could not be stored.";
inline constexpr char NoFiles[] = "No file was chosen.";
} // namespace BrowserUploadTexts
