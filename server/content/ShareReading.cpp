#include "ShareReading.h"

#include "AtomicFile.h"
#include "Catalogue.h"
#include "FolderListing.h"
#include "PageStore.h"
#include "PageTemplates.h"

#include <exception>

namespace {
const QString blankTemplate = QStringLiteral("files_blank.htm");
} // namespace

ShareReading::ShareReading(QString shareFolder, QString address, const FileTypes& fileTypes,
                           ProgramFolders folders)
    : folder(std::move(shareFolder)), localIP(std::move(address)), types(fileTypes),
      programFolders_(std::move(folders)) {}

ShareReading::~ShareReading() = default;

void ShareReading::run() {
    try {
        restoredTemplate =
            RestoreTemplate(folder, blankTemplate, programFolders_.editableTemplate(blankTemplate));
        listing = std::make_shared<const ShareListing>(folder);
        pages = std::make_unique<PageStore>();
        hasPages = pages->Load(folder, listing);
        files = std::make_unique<Catalogue>(localIP);
        const QByteArray text = files->Take(folder, types, listing);
        page_ = std::make_unique<AtomicFileWrite>(folder + QStringLiteral("/files.htm"));
        if (!page_->write(text, &pageError))
            page_.reset();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
}

bool ShareReading::publishPage() {
    if (!page_)
        return false;
    const bool published = page_->commit(&pageError);
    page_.reset();
    return published;
}
