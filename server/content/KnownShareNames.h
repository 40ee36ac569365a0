#pragma once

// What the server knows of the share folder's names between two readings of it: the names the
// last reading listed, the files received since, and the names the system reported since
// (ShareWatch). Whether an upload's name is taken is answered without listing the folder, and
// a received file is offered before the next reading lists it.
//
//   KnownShareNames names;
//   names.watch(folder);                      // before the folder is listed
//   quint64 n = names.readingBegins();        // a reading lists the folder...
//   names.readingTaken(n, listing);           // ...and is taken over
//   names.received("song.mp3", true);         // an upload took its name
//   names.taken("SONG.MP3");                  // true

#include "ShareWatch.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;
class ShareListing;

class KnownShareNames : public QObject {
    Q_OBJECT
public:
    explicit KnownShareNames(QObject* parent = nullptr);
    ~KnownShareNames() override;

    // Watches this folder from now on, unless it is the one watched.
    void watch(const QString& folder);
    // A reading of the folder begins: what comes from now on may be missing from its listing.
    quint64 readingBegins() { return ++readingsBegun_; }
    // The listing of reading `number` is the one known now; what came before that reading
    // began is in it.
    void readingTaken(quint64 number, std::shared_ptr<const ShareListing> listing);
    // Forgets everything (shutdown).
    void clear();

    // True when the folder holds an entry of this name in any case, names on disk taken in the
    // form received names have (NFC), as far as known. An entry deleted since (by hand) frees
    // its name again; an entry the system could not report is not known, and the upload's
    // no-replace rename is the last word.
    bool taken(const QString& name);
    // A file received under this name; `offered` when the catalogue would offer it (its type
    // shown), in which case it is offered from now on, until a reading lists it.
    void received(const QString& name, bool offered);
    // The name on disk of an offered file received since the last reading began; empty when
    // there is none of that name (any case).
    QString receivedDiskName(const QString& name) const;
    // Those files' names in upper case, in name order.
    QStringList receivedNames() const;

signals:
    // The system dropped reports (too many at once): only a new reading knows every name.
    void reportsLost();

private:
    void absorbReports();
    // The folder has an entry of that name on disk now (a link counts, even a dangling one).
    bool exists(const QString& diskName) const;

    // Names that came after a reading began, until a reading that began after them is taken
    // over: by upper-case received form.
    struct Arrived {
        QString diskName;
        quint64 readingsBegun; // readings begun when it came
        bool offered = false;  // received, its type shown
    };
    QHash<QString, Arrived> arrived_;
    std::shared_ptr<const ShareListing> listing_; // of the last reading taken over
    quint64 readingsBegun_ = 0;
    QString folder_;
    ShareWatch watch_;
    QSocketNotifier* ready_ = nullptr;
};
