#pragma once

// One reading of the share folder, made away from the event loop: the folder listed once, the
// page store and the catalogue taken from that listing, and files.htm's new text written to a
// hidden file beside it. The owner hands the result over on its own thread (SiteContent), where
// taking it is a swap and a rename, whatever the folder's size.
//
//   auto reading = std::make_shared<ShareReading>(folder, localIP, fileTypes);
//   pool.start([reading] { reading->run(); });   // any thread, once
//   ...back on the loop: reading->pages, reading->files, reading->publishPage()

#include "FileTypes.h"

#include <QString>

#include <memory>

class ShareListing;
class clsWebFiles;
class clsWebPages;

class ShareReading {
public:
    // The folder and the address as they are now; a copy of the type table, into which new
    // types met while reading are registered (the owner takes them over).
    ShareReading(QString folder, QString localIP, const FileTypes& fileTypes);
    ~ShareReading();
    ShareReading(const ShareReading&) = delete;
    ShareReading& operator=(const ShareReading&) = delete;

    // Reads the folder. Touches nothing outside this object but the folder and its hidden page
    // file, so it runs on any thread.
    void run();

    // Gives files.htm its new text (a rename, so a reader sees the old page or the new one,
    // never a part). False, with `error` saying why, when there is none or it cannot be.
    bool publishPage();

    const QString folder;
    const QString localIP;
    FileTypes types;

    // What run() found. pages and files are set once the folder was listed (also when files.htm
    // could not be made); error is empty when everything worked.
    std::shared_ptr<const ShareListing> listing;
    std::unique_ptr<clsWebPages> pages;
    bool hasPages = false;
    std::unique_ptr<clsWebFiles> files;
    QString error;

private:
    QString pageFile_; // the hidden file holding files.htm's new text; removed unless published
};
