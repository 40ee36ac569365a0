#pragma once

// What the server offers from its share folder: the page store, the catalogue, the file-type
// table and the hit counter. The program's parts own one and hand it to whatever uses it.
//
//   SiteContent site(folders, share, report, activity, interaction, settings, counters);
//   site.pageExists(name);     // false until the first reload
//   site.fileDiskName(name);   // empty when the catalogue does not offer it
//   site.reloadShareFolder();  // after any change of the folder, types or address
//   site.fileReceived(name);   // an upload took its name: offered now, listed after a reload
//
// A reload replaces the page store and the catalogue; the queries answer from the ones of the
// last reload, and nothing of them is handed out to be kept. The folder is read on a thread of
// its own (a large folder takes a second) and the result taken over on the event loop, which
// goes on serving meanwhile; reloads asked for while one reads are one more after it.

#include "FileTypes.h"
#include "HitCounter.h"
#include "KnownShareNames.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class ActivityFeed;
class ActivityReport;
class AppSettings;
class ProgramFolders;
class ServerCounters;
class ShareLocation;
class ShareReading;
class UserInteraction;
class Catalogue;
class PageStore;

class SiteContent : public QObject {
    Q_OBJECT
public:
    // Reads the folder `share` names with the templates and filetypes.dat of `folders`; says
    // restored templates in `activity`, unwritten pages through `report`, a folder without
    // pages through `interaction`. The hit counter keeps its options in `settings` and counts
    // in `counters`.
    SiteContent(const ProgramFolders& folders, const ShareLocation& share, ActivityReport& report,
                ActivityFeed& activity, UserInteraction& interaction, AppSettings& settings,
                ServerCounters& counters, QObject* parent = nullptr);
    ~SiteContent() override;

    // The page store's answers: names in any case; a folder part never matches.
    bool pageExists(const QString& name) const;
    // The page's name on disk; empty when the store does not hold it.
    QString pageDiskName(const QString& name) const;
    // The page's text as read from disk now (or unchanged since it was). Throws when the store
    // does not hold it or it cannot be read.
    QByteArray pageText(const QString& name);
    // The pages held, in upper case, in listing order.
    QStringList pageNames() const;

    // The catalogue's answers, and files received since its reading began (fileReceived): the
    // offered file's name on disk, empty when it is not offered.
    QString fileDiskName(const QString& name) const;
    // Offered names in listing order: upper case, or as on disk where names differ only in
    // case; files received since, in upper case, after them.
    QStringList offeredFiles() const;

    FileTypes& fileTypes() { return fileTypes_; }
    HitCounter& hitCounter() { return hitCounter_; }

    // FileTypes from filetypes.dat of the program folder (created empty when missing).
    void loadFileTypes();
    // Fresh page store and catalogue loaded from the share folder, page store first; the
    // catalogue rebuilds files.htm. Returns once they are in place, running the event loop
    // while the folder is read (so never from a socket's event). A files.htm that cannot be
    // written stays as it was, and the pane says so once (until one is written again); other
    // failures reach the caller.
    void reloadShareFolder();
    // A reload as above that is not waited for: done soon, off the event loop; asking again
    // before it has started or while one reads gives one more reload, not one per call.
    // Failures are said in the activity pane (ActivityReport::pageNotWritten), once until a
    // reload works again.
    void requestReload();
    // True while a reload asked for has not been taken over yet.
    bool reloadPending() const { return applied_ < requested_; }

    // True when the share folder holds an entry of this name in any case, as the last reload,
    // the files received since and the names the system reported since tell (no listing). An
    // entry the system could not report is not known: the upload's no-replace rename is the
    // last word.
    bool shareNameTaken(const QString& name);
    // A received file has taken its name: it is taken from now on, offered at once when its
    // type is shown, and a reload soon lists it in files.htm.
    void fileReceived(const QString& name);
    // files.htm of the share folder becomes files_blank.htm.
    void ResetFilesPage();
    // index.htm of the share folder carries the current address.
    void UpdateIndexIP();
    // Each of these first puts back the template it needs (files_blank.htm, index.htm) from the
    // program's copy when the share folder lacks it, with a line in the activity pane.
    // Writes the hit count still waiting to be stored and releases the page store and the
    // catalogue (shutdown).
    void release();

signals:
    // The offered files changed (the shared-file list shows these names).
    void sharedFilesChanged(const QStringList& names);
    // A reload has been taken over (or has failed).
    void reloadDone();

private:
    void restoreTemplate(const QString& name);
    void startReading();
    void takeOver(const std::shared_ptr<ShareReading>& reading, quint64 upTo, quint64 number);
    // The reading's page store and catalogue become the ones answering.
    void takeStore(ShareReading& reading, quint64 number);
    // The pane line for a files.htm that lags behind, once until one is written again.
    void reportPage(const ShareReading& reading, quint64 upTo);

    const ProgramFolders& folders_;
    const ShareLocation& share_;
    ActivityReport& report_;
    ActivityFeed& activity_;
    UserInteraction& interaction_;
    FileTypes fileTypes_;
    HitCounter hitCounter_;
    std::unique_ptr<PageStore> pageStore_;
    std::unique_ptr<Catalogue> catalogue_;
    KnownShareNames names_;

    // Reloads are numbered as they are asked for; one reading covers every number up to the
    // one asked when it started.
    quint64 requested_ = 0;
    quint64 applied_ = 0;
    quint64 failedUpTo_ = 0; // the last reading that failed covered up to this number
    QString failure_;        // why it failed
    QList<quint64> waited_;  // the numbers callers of reloadShareFolder wait for
    bool reading_ = false;
    bool released_ = false;
    bool filesPageFailing_ = false; // the last rebuild could not write files.htm
    QTimer start_;                  // a reload starts once the current event has ended
    QThreadPool readers_;           // one thread, which reads the folder
};
