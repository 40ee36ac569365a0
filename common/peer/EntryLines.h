#pragma once

// The entry lines of the pages peers read: files.htm (one line per offered file) and list.htm
// (one line per server). The server and the directory server write them; the directory client
// and the search tool read them.
//
//   "<p class=MsoNormal><a href=http://ADDRESS/NAME>http://ADDRESS/NAME</a></p>"
//   "<p class=MsoNormal><a href=http://ADDRESS>http://ADDRESS</a></p>"
//
// In the link the name is percent-encoded and in the link text HTML-escaped, so that no name
// can end the link, add an attribute or markup, and every name leads to its file; a plain name
// such as A.ZIP stands unchanged in both. Readers take the name from the link and decode it.
//
//   QByteArray line = FilesEntryLine("10.0.0.5", "MY SONG.MP3");
//   //  <p class=MsoNormal><a href=http://10.0.0.5/MY%20SONG.MP3>http://10.0.0.5/MY
//   SONG.MP3</a></p> if (IsFilesEntryLine(line)) std::optional<QString> name =
//   ExtractFileName(line);

#include <QByteArray>
#include <QString>

#include <iterator>
#include <optional>

// What every entry line holds.
inline constexpr char EntryLineMarker[] = "<p class=MsoNormal><a href=";
// A line of a fetched page longer than this is no entry: readers pass over it unread
// (DataFile::readLine with a limit), so a page's memory cost does not grow with its lines.
inline constexpr qsizetype MaxEntryLineBytes = 64 * 1024;

// The name as UTF-8 with every byte but the ASCII letters, digits and - . _ ~ written as %XX
// (upper-case hex).
QByteArray PercentEncodedName(const QString& name);
// The text as UTF-8 with & < > " ' written as character references.
QByteArray HtmlEscaped(const QString& text);

// The files.htm entry line of a file offered by the server at the address.
QByteArray FilesEntryLine(const QString& address, const QString& fileName);
// The list.htm entry line of a server.
QByteArray ListEntryLine(const QString& address);

// A line that begins with this text (case respected) is an anchor line: a generated page takes
// its entry lines directly after its last one.
inline constexpr char AnchorLineStart[] = "<div class=Section1>";
bool IsAnchorLine(const QByteArray& line);

// The line of a page that its entry lines go directly after: its last anchor line; end() when
// it has none (what then is the caller's rule). text(line) gives a line's bytes.
//
//   auto after = EntryAnchor(lines, [](const QByteArray& line) { return line; });
template <typename Lines, typename Text>
auto EntryAnchor(Lines& lines, Text text) -> decltype(std::begin(lines)) {
    auto anchor = std::end(lines);
    for (auto it = std::begin(lines); it != std::end(lines); ++it)
        if (IsAnchorLine(text(*it)))
            anchor = it;
    return anchor;
}

// A line of files.htm is an entry when it holds the marker exactly as written.
bool IsFilesEntryLine(const QByteArray& line);
// A line of list.htm is an entry when it holds the marker in any mix of case.
bool IsListEntryLine(const QByteArray& line);

// The file name of a files.htm entry: the text after the first "/" that follows the first "//",
// up to the next ">", percent-decoded (UTF-8), without control and format characters (as the
// share folder's name rule keeps them out of our own names). Nothing when no ">" follows.
std::optional<QString> ExtractFileName(const QByteArray& line);
// The address of a list.htm entry: the text after the first "/" and the character after it
// (the "//"), up to the next ">". Nothing when no ">" follows.
std::optional<QString> ExtractServerAddress(const QByteArray& line);
