#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What serving needs of the share folder's content: the page store and the catalogue as they
// are at the moment. Names are matched without regard to case; only the on-disk path the
// catalogue maps a name to is ever opened.
class ServedContent {
public:
    virtual ~ServedContent() = default;
    virtual bool pageExists(const QString& name) const = 0;
    // The page's text. Throws when the page cannot be read.
    virtual QByteArray pageText(const QString& name) = 0;
    // The length of pageText(name), which is what a GET of the page sends (the home page's
    // counter only comes with a visit to "/"); nothing when the page cannot be read. While the
    // page's file is unchanged this costs a stat, not a read.
    virtual std::optional<qint64> pageLength(const QString& name) = 0;
    // A visit to the home page: counted, and index.htm's text with the hit counter in it while
    // the counter is shown. Throws when the page cannot be read (nothing is counted then).
    virtual QByteArray homePageVisit() = 0;
    // Full path of the offered file of that name (catalogued, or received since), or empty when
    // it is not offered.
    virtual QString offeredFilePath(const QString& name) const = 0;
    // Full path of the page of that name, or empty when the page store does not hold it.
    virtual QString pagePath(const QString& name) const = 0;
    // What is offered at this moment, by upper-case name, in listing order: the pages, and the
    // offered files (files received since the catalogue's reading after it). Copies that a
    // later reload leaves as they are.
    virtual QStringList pageNames() const = 0;
    virtual QStringList offeredFileNames() const = 0;
    // Fresh page store and catalogue loaded from the share folder; returns once they are in
    // place, the event loop running meanwhile (never from a socket's event).
    virtual void reloadShareFolder() = 0;
    // True when the share folder holds an entry of this name in any case (names on disk in
    // received form, NFC), as far as the last reload, the files received since and the names
    // the system reported since tell (without listing the folder).
    virtual bool shareNameTaken(const QString& name) = 0;
    // A received file has taken its name in the share folder: taken and offered from now on,
    // and listed in files.htm after a reload that runs off the event loop soon (one for many
    // files close together).
    virtual void fileReceived(const QString& name) = 0;
    // Nothing while the share folder is there. When it has gone (deleted, renamed, unmounted
    // while the server runs), the page that answers every request instead: the program's own
    // notfound.htm, empty when that cannot be read either.
    virtual std::optional<QByteArray> missingShareFolderPage() = 0;
};
