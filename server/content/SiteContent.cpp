#include "SiteContent.h"

#include "FolderListing.h"
#include "GeneratedPages.h"
#include "ServerEngine.h"
#include "clsWebFiles.h"
#include "clsWebPages.h"

SiteContent::SiteContent(ServerEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), hitCounter_(engine),
      webPages_(std::make_unique<clsWebPages>(engine, hitCounter_)),
      webFiles_(std::make_unique<clsWebFiles>(fileTypes_, QString())) {}

SiteContent::~SiteContent() = default;

void SiteContent::loadFileTypes() {
    fileTypes_.load(engine_.folders().written(QStringLiteral("filetypes.dat")));
}

void SiteContent::ReloadShareFolder() {
    const QString folder = engine_.shareFolder();
    webPages_ = std::make_unique<clsWebPages>(engine_, hitCounter_);
    webFiles_ = std::make_unique<clsWebFiles>(fileTypes_, engine_.localIP());
    emit sharedFilesChanged({});
    // One listing of the folder for both, so they agree on every name.
    const auto listing = std::make_shared<const ShareListing>(folder);
    webPages_->Load(folder, listing);
    webFiles_->Load(folder, listing);
    emit sharedFilesChanged(webFiles_->Files());
}

void SiteContent::ResetFilesPage() {
    ::ResetFilesPage(engine_.shareFolder());
}

void SiteContent::UpdateIndexIP() {
    ::UpdateIndexIP(engine_.shareFolder(), engine_.localIP());
}

void SiteContent::release() {
    hitCounter_.countStore().flush();
    webPages_ = std::make_unique<clsWebPages>(engine_, hitCounter_);
    webFiles_ = std::make_unique<clsWebFiles>(fileTypes_, QString());
}
