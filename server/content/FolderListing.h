#pragma once

// Listing the share folder: which entries count, which are pages and which are offered files.
// Names are matched without regard to case, so the listing gives each entry's upper-case name
// beside its real name on disk; the real name is the one to open.
//
// The folder is listed once per rebuild and the page store and the catalogue take what they
// need from that one listing:
//
//   auto listing = std::make_shared<const ShareListing>(folder);
//   int n = CountFilesAll(*listing, "*.htm");
//   for (const ShareEntry& e : GetFileNames(*listing, "*.*", &types)) use(e.name, e.diskName);
//   QString onDisk = listing->diskName("song.mp3");
//
// Patterns: "*.*" takes every entry; "*.htm" takes names ending in .htm or .html (any case).

#include "ShareNames.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class FileTypes;

struct ShareEntry {
    QString name;     // upper case, as matched
    QString diskName; // as the entry is named on disk
    // As links and lists offer it: the upper-case name, or the name on disk where another
    // entry's name differs from it only in case (each then has a link of its own).
    QString offered;
};

// Upper-case form used for matching; multi-byte letters stay intact (café.mp3 -> CAFÉ.MP3).
inline QString MatchName(const QString& name) {
    return name.toUpper();
}

// The entries of a folder that count: files and sub-folders alike whose names hold a '.' and
// can be names of the share folder (IsShareName, so none beginning with '.'), in name order
// ignoring case. Empty when the folder cannot be read.
class ShareListing {
public:
    ShareListing() = default;
    explicit ShareListing(const QString& folder);

    const QList<ShareEntry>& entries() const { return entries_; }
    // The entry a name asks for, matched without regard to case: the one named exactly so
    // where names differ only in case, else the first of them in listing order. Empty when
    // there is none. Entries without a '.' are found here too, though not listed: the name is
    // taken all the same.
    QString diskName(const QString& requested) const;
    // The entry that holds a name an upload would take (already in received form, NFC):
    // matched without regard to case, names on disk taken in that form too. Empty when none.
    QString takenBy(const QString& receivedName) const;

private:
    QList<ShareEntry> entries_;
    QHash<QString, QString> diskNames_;     // upper-case name -> first disk name
    QSet<QString> caseTwins_;               // disk names another differs from only in case
    QHash<QString, QString> receivedNames_; // the same for names not in received form (NFD)
};

// Number of listed entries matching the pattern.
int CountFilesAll(const ShareListing& listing, const QString& pattern);

// The listed entries matching the pattern, in listing order. With "*.*" and a type table only
// names whose type is shown are taken (IsVisibleType, which registers new types).
QList<ShareEntry> GetFileNames(const ShareListing& listing, const QString& pattern,
                               FileTypes* types = nullptr);

// The types present in the folder, each registered shown in folderTypes (which the caller
// empties first). Types beyond the table's 100 rows are left out.
void GetFileTypes(const QString& shareFolder, FileTypes& folderTypes);
