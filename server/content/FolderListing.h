#pragma once

// Listing the share folder: which entries count, which are pages and which are offered files.
// Names are matched without regard to case, so the listing gives each entry's upper-case name
// beside its real name on disk; the real name is the one to open.
//
//   int n = CountFilesAll(folder + "/", "*.htm");
//   for (const ShareEntry& e : GetFileNames(folder, "*.*", types)) use(e.name, e.diskName);
//
// Patterns: "*.*" takes every entry; "*.htm" takes names ending in .htm or .html (any case).
// Entries are files and sub-folders alike, listed in name order ignoring case. Names beginning
// with '.' are never taken.

#include <QList>
#include <QString>

class FileTypes;

struct ShareEntry {
    QString name;     // upper case, as matched and offered
    QString diskName; // as the entry is named on disk
};

// Entries matching the pattern whose names contain a '.' and do not begin with one. The path
// may end with '/'. 0 when the folder cannot be read.
int CountFilesAll(const QString& sSourcePath, const QString& sFileType);

// The entries matching the pattern, in listing order. With "*.*" only offered names are taken:
// names the entry-line format can carry (OfferableName) whose type is shown in the table
// (IsVisibleType, which registers new types).
QList<ShareEntry> GetFileNames(const QString& sSourcePath, const QString& sFiles,
                               FileTypes* types = nullptr);

// The types present in the folder, each registered shown in folderTypes (which the caller
// empties first). Types beyond the table's 100 rows are left out.
void GetFileTypes(const QString& shareFolder, FileTypes& folderTypes);

// False for names that would break an entry line or inject markup into files.htm: any of
// < > " | or a control character. Also false for names that are not valid text (they could not
// be opened again by name).
bool OfferableName(const QString& name);

// Upper-case form used for matching; multi-byte letters stay intact (café.mp3 -> CAFÉ.MP3).
inline QString MatchName(const QString& name) {
    return name.toUpper();
}
