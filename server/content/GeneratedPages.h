#pragma once

// The two pages of the share folder that the server writes itself: files.htm (one entry line
// per offered file, built from files_blank.htm) and index.htm (its Files and Help links carry
// the server's address). None of these catch failures: a missing template, a template without
// an anchor line or a file that cannot be written throws std::runtime_error to the caller.
//
//   ResetFilesPage(share);                // files.htm = files_blank.htm
//   FilesPage page(share, localIP);       // start of the file list page
//   page.UpdateFilesPage("A.ZIP");        // once per offered file (FilesEntryLine)
//   page.write();                         // files.htm written once, complete
//   UpdateIndexIP(share, localIP);

#include "EntryLines.h"
#include "LLQueue.h"

#include <QByteArray>
#include <QString>

// Copies files_blank.htm over files.htm in the folder.
void ResetFilesPage(const QString& shareFolder);
// The bytes of the folder's files_blank.htm: files.htm when nothing is offered.
QByteArray BlankFilesPage(const QString& shareFolder);
// Writes files.htm of the folder, replacing it.
void WriteFilesPage(const QString& shareFolder, const QByteArray& bytes);

// Rewrites the Files and Help links of index.htm with the address; the page is written back
// as its lines followed by one more CR LF.
void UpdateIndexIP(const QString& shareFolder, const QString& localIP);

// files.htm while the catalogue is loaded. Entries go directly after the template's last anchor
// line, so they stand in the reverse of the order they were added. The page is written once,
// with the bytes that writing it after every entry would have left.
class FilesPage {
public:
    // Reads files_blank.htm of the folder into FilesPageList.
    FilesPage(QString shareFolder, QString localIP);

    // Adds the entry line for an offered file.
    void UpdateFilesPage(const QString& theFile);
    int entryCount() const { return entries_; }
    // The text of files.htm: the list followed by one more CR LF.
    QByteArray text() const;
    // Writes files.htm, replacing it.
    void write() const;

private:
    QString shareFolder_;
    QString localIP_;
    LLQueue FilesPageList;
    int entries_ = 0;
};
