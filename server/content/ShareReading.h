#pragma once

// One reading of the share folder, made away from the event loop: a missing files template put
// back, the folder listed once, the page store and the catalogue taken from that listing, and
// files.htm's new text written beside it, whole and on disk. The owner hands the result over on
// its own thread (SiteContent), where taking it is a swap and a rename, whatever the folder's
// size.
//
//   auto reading = std::make_shared<ShareReading>(folder, localIP, fileTypes, folders);
//   pool.start([reading] { reading->run(); });   // any thread, once
//   ...back on the loop: reading->pages, reading->files, reading->publishPage()

#include "FileTypes.h"
#include "ProgramFolders.h"

#include <QString>

#include <memory>

class AtomicFileWrite;
class ShareListing;
class Catalogue;
class PageStore;

class ShareReading {
public:
    // The folder and the address as they are now; a copy of the type table, into which new
    // types met while reading are registered (the owner takes them over); where the program's
    // own templates are.
    ShareReading(QString folder, QString localIP, const FileTypes& fileTypes,
                 ProgramFolders programFolders);
    ~ShareReading();
    ShareReading(const ShareReading&) = delete;
    ShareReading& operator=(const ShareReading&) = delete;

    // Reads the folder. Touches nothing outside this object but the folder, its files.htm's
    // temporary file and the program's templates, so it runs on any thread.
    void run();

    // Gives files.htm its new text (a rename, so a reader sees the old page or the new one,
    // never a part). False, with `pageError` saying why, when it cannot be; false also when
    // there is no new text (see `error`).
    bool publishPage();

    const QString folder;
    const QString localIP;
    FileTypes types;

    // What run() found. pages and files are set once the folder was listed (also when files.htm
    // could not be made). `error` says why the reading failed (a template that cannot be put
    // back or read, or has no anchor line): no new files.htm then. `pageError` says why the new
    // files.htm could not be written: the one before stays.
    bool restoredTemplate = false; // files_blank.htm was missing and has been put back
    std::shared_ptr<const ShareListing> listing;
    std::unique_ptr<PageStore> pages;
    bool hasPages = false;
    std::unique_ptr<Catalogue> files;
    QString error;
    QString pageError;

private:
    const ProgramFolders programFolders_;
    std::unique_ptr<AtomicFileWrite> page_; // files.htm's new text, written, not yet named
};
