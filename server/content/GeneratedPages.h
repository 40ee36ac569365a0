#pragma once

// The two pages of the share folder that the server writes itself: files.htm (one entry line
// per offered file, built from files_blank.htm) and index.htm (its Files and Help links carry
// the server's address). Each is written whole or not at all (a temporary file in the same
// folder takes the page's name once complete), so a page that cannot be written (a full disk)
// leaves the one before in place. A missing template or a template without an anchor line
// throws std::runtime_error to the caller; so does a page that cannot be written, except where
// the caller asks for the result (WriteFilesPage, FilesPage::write).
//
//   ResetFilesPage(share);                // files.htm = files_blank.htm
//   FilesPage page(share, localIP);       // start of the file list page
//   page.UpdateFilesPage("A.ZIP");        // once per offered file (FilesEntryLine)
//   if (!page.write(&error)) report(error); // files.htm written once, complete
//   UpdateIndexIP(share, localIP);

#include "EntryLines.h"
#include "LineList.h"

#include <QByteArray>
#include <QString>

// Copies files_blank.htm over files.htm in the folder.
void ResetFilesPage(const QString& shareFolder);
// The folder's files_blank.htm as it is.
QByteArray BlankFilesPage(const QString& shareFolder);
// Writes the folder's files.htm, or leaves the one there as it was: false with the reason.
bool WriteFilesPage(const QString& shareFolder, const QByteArray& text, QString* error);

// Rewrites the Files and Help links of index.htm with the address; the page is written back
// as its lines followed by one more CR LF.
void UpdateIndexIP(const QString& shareFolder, const QString& localIP);

// files.htm while the catalogue is loaded. Entries go directly after the template's last anchor
// line, so they stand in the reverse of the order they were added. The page is written once,
// with the bytes that writing it after every entry would have left.
class FilesPage {
public:
    // Reads files_blank.htm of the folder into lines_.
    FilesPage(QString shareFolder, QString localIP);

    // Adds the entry line for an offered file.
    void UpdateFilesPage(const QString& theFile);
    int entryCount() const { return entries_; }
    // The text of files.htm: the list followed by one more CR LF.
    QByteArray text() const;
    // Writes files.htm, replacing it, or leaves it as it was: false with the reason.
    bool write(QString* error) const;

private:
    QString shareFolder_;
    QString localIP_;
    LineList lines_;
    int entries_ = 0;
};
