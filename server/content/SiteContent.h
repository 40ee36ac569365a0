#pragma once

// What the server offers from its share folder: the page store (mcWebPages), the catalogue
// (mcWebFiles), the file-type table and the hit counter. The engine is given one:
// engine.content().
//
//   SiteContent& site = engine.content();
//   site.pageExists(name);     // false until the first reload
//   site.fileDiskName(name);   // empty when the catalogue does not offer it
//   site.ReloadShareFolder();  // after any change of the folder, types or address
//
// ReloadShareFolder replaces the page store and the catalogue; the queries answer from the
// ones of the last reload, and nothing of them is handed out to be kept.

#include "FileTypes.h"
#include "HitCounter.h"

#include <QObject>
#include <QStringList>

#include <memory>

class ServerEngine;
class clsWebFiles;
class clsWebPages;

class SiteContent : public QObject {
    Q_OBJECT
public:
    explicit SiteContent(ServerEngine& engine, QObject* parent = nullptr);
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

    // The catalogue's answers: the offered file's name on disk, empty when it is not offered.
    QString fileDiskName(const QString& name) const;
    // Offered names in listing order: upper case, or as on disk where names differ only in
    // case.
    QStringList offeredFiles() const;

    FileTypes& fileTypes() { return fileTypes_; }
    HitCounter& hitCounter() { return hitCounter_; }

    // FileTypes from filetypes.dat of the program folder (created empty when missing).
    void loadFileTypes();
    // Fresh page store and catalogue loaded from the share folder, page store first; the
    // catalogue rebuilds files.htm. A files.htm that cannot be written stays as it was, and the
    // pane says so once (until one is written again); other failures reach the caller.
    void ReloadShareFolder();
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

private:
    void restoreTemplate(const QString& name);

    ServerEngine& engine_;
    FileTypes fileTypes_;
    HitCounter hitCounter_;
    std::unique_ptr<clsWebPages> mcWebPages_;
    std::unique_ptr<clsWebFiles> mcWebFiles_;
    bool filesPageFailing_ = false; // the last rebuild could not write files.htm
};
