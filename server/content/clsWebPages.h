#pragma once

// The page store: which pages the share folder holds (entries named .htm or .html, any case),
// and the text of a page to send, read from disk unless the file is unchanged since the last
// read (same size, modification and change times, same file). A root request of index.htm
// counts a hit and, with the hit counter enabled, carries the counter snippet.
//
// The live store is engine.content().mcWebPages(); it is never reloaded in place but replaced
// by ReloadShareFolder(), so do not keep the pointer beyond the current event.
//
//   clsWebPages* pages = engine.content().mcWebPages();
//   if (pages->PageExists(name))                      // any case; a folder part never matches
//       QByteArray body = pages->text(name, request);  // request: raw bytes as received
//
// text() opens only the store's own on-disk name for the page (DiskName); it throws
// std::runtime_error when the name is not in the store or the file cannot be read.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class HitCounter;
class ShareListing;

// One version of a page file as the file system tells it.
struct PageFileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    bool operator==(const PageFileStamp&) const = default;
};
class ServerEngine;

class clsWebPages {
public:
    clsWebPages(ServerEngine& engine, HitCounter& hitCounter);

    // Takes the pages of the folder, once, from the folder's listing (read here when none is
    // given). A folder without pages shows "There are no web pages in that directory.  Try
    // Again." and leaves the store empty.
    void Load(const QString& sDirectory, std::shared_ptr<const ShareListing> listing = nullptr);
    bool PageExists(const QString& thePage) const;
    QByteArray text(const QString& sFile, const QByteArray& sText);
    // Page names in upper case, in listing order.
    const QStringList& Pages() const { return pages_; }
    // The page's name on disk; empty when the store does not hold it.
    QString DiskName(const QString& thePage) const;

private:
    QByteArray readPage(const QString& diskName);
    QByteArray countRootHit(QByteArray page);

    struct CachedPage {
        PageFileStamp stamp;
        QByteArray text;
    };

    ServerEngine& engine_;
    HitCounter& hitCounter_;
    QString directory_;
    QStringList pages_;
    std::shared_ptr<const ShareListing> listing_; // upper-case name -> disk name
    QHash<QString, CachedPage> texts_;            // disk name -> last text read
};

namespace PageStoreTexts {
inline constexpr char NoPages[] = "There are no web pages in that directory.  Try Again.";
}
