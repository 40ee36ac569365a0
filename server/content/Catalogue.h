#pragma once

// The catalogue: the files of the share folder offered for download (types not hidden, names
// that an entry line can carry), in upper case. Loading it rebuilds files.htm. Names that differ
// only in case are offered as they are on disk, so that each has a link that reaches it.
//
// The live catalogue is SiteContent's, which answers through it and replaces it on every
// reload.
//
//   Catalogue files(localIP);
//   files.Load(folder, fileTypes);                       // writes files.htm
//   if (files.FileExists(name)) {                        // any case
//       QString path = share + "/" + files.DiskName(name); // open only this
//   }
//
// An offered sub-folder (a folder whose name holds a dot) is catalogued like a file; opening
// it as a file fails.

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class FileTypes;
class ShareListing;

class Catalogue {
public:
    explicit Catalogue(QString localIP);

    // Takes the offered files of the folder, once, from the folder's listing (read here when
    // none is given), and writes the folder's files.htm: the template with one entry line per
    // offered file, or the bare template when none is offered. New types met are registered
    // into the table. Throws std::runtime_error when files_blank.htm cannot be read or has no
    // anchor line. A files.htm that cannot be written is left as it was, and pageError() says
    // why.
    void Load(const QString& directory, FileTypes& fileTypes,
              std::shared_ptr<const ShareListing> listing = nullptr);
    // As Load, but answers the text of files.htm instead of writing it. The offered files are
    // taken also when it throws.
    QByteArray Take(const QString& directory, FileTypes& fileTypes,
                    std::shared_ptr<const ShareListing> listing);
    bool FileExists(const QString& theFile) const;
    // Offered names in listing order: upper case, or as on disk where names differ only in
    // case (ShareEntry::offered).
    const QStringList& Files() const { return files_; }
    // Why the last Load could not write files.htm; empty when it did.
    const QString& pageError() const { return pageError_; }
    // The file's name on disk; empty when it is not catalogued.
    QString DiskName(const QString& theFile) const;

private:
    QString localIP_;
    QStringList files_;
    QSet<QString> offered_;
    std::shared_ptr<const ShareListing> listing_; // upper-case name -> disk name
    QString pageError_;
};
