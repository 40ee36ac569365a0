#pragma once

// What the server offers from its share folder: the page store (mcWebPages), the catalogue
// (mcWebFiles), the file-type table and the hit counter. The engine holds one:
// engine.content().
//
//   SiteContent& site = engine.content();
//   site.mcWebPages()->PageExists(name);   // never null; empty until the first reload
//   site.mcWebFiles()->FileExists(name);
//   site.ReloadShareFolder();              // after any change of the folder, types or address
//
// ReloadShareFolder replaces both objects: a pointer taken before it dangles after it.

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

    clsWebPages* mcWebPages() const { return webPages_.get(); }
    clsWebFiles* mcWebFiles() const { return webFiles_.get(); }
    FileTypes& fileTypes() { return fileTypes_; }
    HitCounter& hitCounter() { return hitCounter_; }

    // FileTypes from filetypes.dat of the program folder (created empty when missing).
    void loadFileTypes();
    // Fresh page store and catalogue loaded from the share folder, page store first; the
    // catalogue rebuilds files.htm. Failures reach the caller.
    void ReloadShareFolder();
    // files.htm of the share folder becomes files_blank.htm.
    void ResetFilesPage();
    // index.htm of the share folder carries the current address.
    void UpdateIndexIP();
    // Writes the hit count still waiting to be stored and releases the page store and the
    // catalogue (shutdown).
    void release();

signals:
    // The offered files changed (the shared-file list shows these names).
    void sharedFilesChanged(const QStringList& names);

private:
    ServerEngine& engine_;
    FileTypes fileTypes_;
    HitCounter hitCounter_;
    std::unique_ptr<clsWebPages> webPages_;
    std::unique_ptr<clsWebFiles> webFiles_;
};
