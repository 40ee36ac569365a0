#include "SiteContent.h"

#include "ActivityReport.h"
#include "FolderListing.h"
#include "GeneratedPages.h"
#include "PageTemplates.h"
#include "ServerEngine.h"
#include "UserInteraction.h"
#include "clsWebFiles.h"
#include "clsWebPages.h"

#include <utility>

SiteContent::SiteContent(ServerEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), hitCounter_(engine),
      mcWebPages_(std::make_unique<clsWebPages>()),
      mcWebFiles_(std::make_unique<clsWebFiles>(fileTypes_, QString())) {}

SiteContent::~SiteContent() = default;

bool SiteContent::pageExists(const QString& name) const {
    return mcWebPages_->PageExists(name);
}

QString SiteContent::pageDiskName(const QString& name) const {
    return mcWebPages_->DiskName(name);
}

QByteArray SiteContent::pageText(const QString& name) {
    return mcWebPages_->text(name);
}

QStringList SiteContent::pageNames() const {
    return mcWebPages_->Pages();
}

QString SiteContent::fileDiskName(const QString& name) const {
    return mcWebFiles_->DiskName(name);
}

QStringList SiteContent::offeredFiles() const {
    return mcWebFiles_->Files();
}

void SiteContent::loadFileTypes() {
    fileTypes_.load(engine_.folders().written(QStringLiteral("filetypes.dat")));
}

void SiteContent::restoreTemplate(const QString& name) {
    if (RestoreTemplate(engine_.shareFolder(), name, engine_.folders().editableTemplate(name)))
        engine_.appendActivity(RestoredTemplateLine(name));
}

void SiteContent::ReloadShareFolder() {
    const QString folder = engine_.shareFolder();
    restoreTemplate(QStringLiteral("files_blank.htm"));
    mcWebPages_ = std::make_unique<clsWebPages>();
    mcWebFiles_ = std::make_unique<clsWebFiles>(fileTypes_, engine_.localIP());
    emit sharedFilesChanged({});
    // One listing of the folder for both, so they agree on every name.
    const auto listing = std::make_shared<const ShareListing>(folder);
    if (!mcWebPages_->Load(folder, listing))
        engine_.interaction().notice(QString::fromLatin1(PageStoreTexts::NoPages));
    mcWebFiles_->Load(folder, listing);
    emit sharedFilesChanged(mcWebFiles_->Files());
    // The files are offered all the same; the pane says once that files.htm lags behind, not
    // at every rebuild while the disk stays full.
    const QString& pageError = mcWebFiles_->pageError();
    if (!pageError.isEmpty() && !std::exchange(filesPageFailing_, true))
        ActivityReport(engine_).pageNotWritten(pageError);
    else if (pageError.isEmpty())
        filesPageFailing_ = false;
}

void SiteContent::ResetFilesPage() {
    restoreTemplate(QStringLiteral("files_blank.htm"));
    ::ResetFilesPage(engine_.shareFolder());
}

void SiteContent::UpdateIndexIP() {
    restoreTemplate(QStringLiteral("index.htm"));
    ::UpdateIndexIP(engine_.shareFolder(), engine_.localIP());
}

void SiteContent::release() {
    hitCounter_.countStore().flush();
    mcWebPages_ = std::make_unique<clsWebPages>();
    mcWebFiles_ = std::make_unique<clsWebFiles>(fileTypes_, QString());
}
