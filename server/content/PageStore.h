#pragma once

// The page store: which pages the share folder holds (entries named .htm or .html, any case),
// and the text of a page to send, read from disk unless the file is unchanged since the last
// read (same size, modification and change times, same file). It only answers: counting
// visits is the hit counter's.
//
// The live store is SiteContent's, which answers through it and replaces it on every reload.
//
//   PageStore pages;
//   if (!pages.Load(folder)) sayThereAreNoPages();
//   if (pages.PageExists(name))              // any case; a folder part never matches
//       QByteArray body = pages.text(name);
//
// text() opens only the store's own on-disk name for the page (DiskName); it throws
// std::runtime_error when the name is not in the store or the file cannot be read.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ShareListing;

// One version of a page file as the file system tells it.
struct PageFileStamp {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    bool operator==(const PageFileStamp&) const = default;
};

// What identifies one version of a page file; nullopt when it cannot be told.
std::optional<PageFileStamp> PageFileStampOf(const QString& path);
// A file written again within the file system's clock tick keeps its times, so what was read
// of it in the seconds after a change is not trusted to stay current.
bool IsSettledPage(const PageFileStamp& stamp);

class PageStore {
public:
    // Takes the pages of the folder, once, from the folder's listing (read here when none is
    // given). False for a folder without pages, which leaves the store empty (the caller then
    // shows PageStoreTexts::NoPages).
    bool Load(const QString& directory, std::shared_ptr<const ShareListing> listing = nullptr);
    bool PageExists(const QString& thePage) const;
    QByteArray text(const QString& thePage);
    // Page names in upper case, in listing order.
    const QStringList& Pages() const { return pages_; }
    // The page's name on disk; empty when the store does not hold it.
    QString DiskName(const QString& thePage) const;

private:
    QByteArray readPage(const QString& diskName);

    struct CachedPage {
        PageFileStamp stamp;
        QByteArray text;
    };

    QString directory_;
    QStringList pages_;
    std::shared_ptr<const ShareListing> listing_; // upper-case name -> disk name
    QHash<QString, CachedPage> texts_;            // disk name -> last text read
};

namespace PageStoreTexts {
inline constexpr char NoPages[] = "There are no web pages in that directory.  Try Again.";
}
