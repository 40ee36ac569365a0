#include "SiteContent.h"

#include "GeneratedPages.h"
#include "clsWebFiles.h"
#include "clsWebPages.h"
#include "core/ServerEngine.h"

SiteContent::SiteContent(ServerEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), hitCounter_(engine),
      webPages_(std::make_unique<clsWebPages>(engine, hitCounter_)),
      webFiles_(std::make_unique<clsWebFiles>(fileTypes_, QString())) {}

SiteContent::~SiteContent() = default;

void SiteContent::loadFileTypes() {
    fileTypes_.load(engine_.programFile(QStringLiteral("filetypes.dat")));
}

void SiteContent::ReloadShareFolder() {
    const QString folder = engine_.shareFolder();
    webPages_ = std::make_unique<clsWebPages>(engine_, hitCounter_);
    webFiles_ = std::make_unique<clsWebFiles>(fileTypes_, engine_.localIP());
    emit sharedFilesChanged({});
    webPages_->Load(folder);
    webFiles_->Load(folder);
    emit sharedFilesChanged(webFiles_->Files());
}

void SiteContent::ResetFilesPage() {
    ::ResetFilesPage(engine_.shareFolder());
}

void SiteContent::UpdateIndexIP() {
    ::UpdateIndexIP(engine_.shareFolder(), engine_.localIP());
}

void SiteContent::release() {
    webPages_ = std::make_unique<clsWebPages>(engine_, hitCounter_);
    webFiles_ = std::make_unique<clsWebFiles>(fileTypes_, QString());
}
