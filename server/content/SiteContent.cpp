#include "SiteContent.h"

#include "ActivityFeed.h"
#include "ActivityReport.h"
#include "Catalogue.h"
#include "FolderListing.h"
#include "GeneratedPages.h"
#include "PageStore.h"
#include "PageTemplates.h"
#include "ProgramFolders.h"
#include "ShareLocation.h"
#include "ShareReading.h"
#include "UserInteraction.h"

#include <QEventLoop>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
struct Superseded {
    std::unique_ptr<PageStore> pages;
    std::unique_ptr<Catalogue> files;
};
} // namespace

SiteContent::SiteContent(const ProgramFolders& folders, const ShareLocation& share,
                         ActivityReport& report, ActivityFeed& activity,
                         UserInteraction& interaction, AppSettings& settings,
                         ServerCounters& counters, QObject* parent)
    : QObject(parent), folders_(folders), share_(share), report_(report), activity_(activity),
      interaction_(interaction), hitCounter_(settings, counters, interaction),
      pageStore_(std::make_unique<PageStore>()),
      catalogue_(std::make_unique<Catalogue>(QString())) {
    // One reading at a time: a second one would only read the same folder again.
    readers_.setMaxThreadCount(1);
    start_.setSingleShot(true);
    start_.setInterval(0);
    connect(&start_, &QTimer::timeout, this, &SiteContent::startReading);
    connect(&names_, &KnownShareNames::reportsLost, this, &SiteContent::requestReload);
}

SiteContent::~SiteContent() {
    readers_.waitForDone();
}

bool SiteContent::pageExists(const QString& name) const {
    return pageStore_->PageExists(name);
}

QString SiteContent::pageDiskName(const QString& name) const {
    return pageStore_->DiskName(name);
}

QByteArray SiteContent::pageText(const QString& name) {
    return pageStore_->text(name);
}

QStringList SiteContent::pageNames() const {
    return pageStore_->Pages();
}

QString SiteContent::fileDiskName(const QString& name) const {
    const QString diskName = catalogue_->DiskName(name);
    return diskName.isEmpty() ? names_.receivedDiskName(name) : diskName;
}

QStringList SiteContent::offeredFiles() const {
    QStringList names = catalogue_->Files();
    for (const QString& name : names_.receivedNames()) {
        if (!catalogue_->FileExists(name))
            names.append(name);
    }
    return names;
}

void SiteContent::loadFileTypes() {
    fileTypes_.load(folders_.written(QStringLiteral("filetypes.dat")));
}

void SiteContent::restoreTemplate(const QString& name) {
    if (RestoreTemplate(share_.shareFolder(), name, folders_.editableTemplate(name)))
        activity_.appendActivity(RestoredTemplateLine(name));
}

void SiteContent::reloadShareFolder() {
    requestReload();
    const quint64 wanted = requested_;
    waited_.append(wanted);
    QEventLoop wait;
    connect(this, &SiteContent::reloadDone, &wait, &QEventLoop::quit);
    while (applied_ < wanted && !released_)
        wait.exec();
    waited_.removeOne(wanted);
    if (failedUpTo_ >= wanted)
        throw std::runtime_error(failure_.toStdString());
}

void SiteContent::requestReload() {
    ++requested_;
    // Started from the event loop, so that what the current event asks for joins this one.
    if (!reading_ && !start_.isActive())
        start_.start();
}

void SiteContent::startReading() {
    if (reading_ || released_ || applied_ >= requested_)
        return;
    reading_ = true;
    const quint64 upTo = requested_;
    const QString folder = share_.shareFolder();
    // Watched before it is listed: nothing that comes between is missed.
    names_.watch(folder);
    const quint64 number = names_.readingBegins();
    auto reading = std::make_shared<ShareReading>(folder, share_.localIP(), fileTypes_, folders_);
    readers_.start([this, reading, upTo, number] {
        reading->run();
        QMetaObject::invokeMethod(
            this, [this, reading, upTo, number] { takeOver(reading, upTo, number); },
            Qt::QueuedConnection);
    });
}

void SiteContent::takeOver(const std::shared_ptr<ShareReading>& reading, quint64 upTo,
                           quint64 number) {
    reading_ = false;
    // A reading of a folder or for an address changed since is of no use: the change asked for
    // another reload.
    const bool current =
        reading->folder == share_.shareFolder() && reading->localIP == share_.localIP();
    if (current && !released_) {
        if (reading->restoredTemplate)
            activity_.appendActivity(RestoredTemplateLine(QStringLiteral("files_blank.htm")));
        if (reading->pages)
            takeStore(*reading, number);
        if (reading->error.isEmpty()) {
            reading->publishPage();
        } else {
            failedUpTo_ = upTo;
            failure_ = reading->error;
        }
        reportPage(*reading, upTo);
        emit sharedFilesChanged(offeredFiles());
    }
    applied_ = std::max(applied_, upTo);
    if (applied_ < requested_)
        start_.start();
    emit reloadDone();
}

void SiteContent::takeStore(ShareReading& reading, quint64 number) {
    // The old store and catalogue hold a name per file: they are let go on the reading thread,
    // not here.
    auto old = std::make_shared<Superseded>();
    old->pages = std::exchange(pageStore_, std::move(reading.pages));
    old->files = std::exchange(catalogue_, std::move(reading.files));
    names_.readingTaken(number, std::exchange(reading.listing, nullptr));
    readers_.start([old]() mutable { old.reset(); });
    // Types met for the first time, registered as the catalogue did in its copy.
    for (int row = 1; row <= FileTypes::RowCount; ++row) {
        const QString& extension = reading.types.row(row).extension;
        if (!extension.isEmpty() && fileTypes_.find(extension) == 0)
            fileTypes_.addShown(extension);
    }
    emit sharedFilesChanged({});
    if (!reading.hasPages)
        interaction_.notice(QString::fromLatin1(PageStoreTexts::NoPages));
}

void SiteContent::reportPage(const ShareReading& reading, quint64 upTo) {
    // A failed reading reaches a caller who waits for it; one nobody waits for (an upload's)
    // is said in the pane, like a page that could not be written.
    const bool told =
        std::any_of(waited_.cbegin(), waited_.cend(), [upTo](quint64 w) { return w <= upTo; });
    const QString why =
        !reading.error.isEmpty() ? (told ? QString() : reading.error) : reading.pageError;
    // The files are offered all the same; the pane says once that files.htm lags behind, not
    // at every rebuild while the disk stays full.
    if (!why.isEmpty() && !std::exchange(filesPageFailing_, true))
        report_.pageNotWritten(why);
    else if (reading.error.isEmpty() && reading.pageError.isEmpty())
        filesPageFailing_ = false;
}

bool SiteContent::shareNameTaken(const QString& name) {
    return names_.taken(name);
}

void SiteContent::fileReceived(const QString& name) {
    // Served at once, as the catalogue would offer it, before a reading lists it.
    names_.received(name, fileTypes_.IsVisibleType(MatchName(name)));
    requestReload();
}

void SiteContent::ResetFilesPage() {
    restoreTemplate(QStringLiteral("files_blank.htm"));
    ::ResetFilesPage(share_.shareFolder());
}

void SiteContent::UpdateIndexIP() {
    restoreTemplate(QStringLiteral("index.htm"));
    ::UpdateIndexIP(share_.shareFolder(), share_.localIP());
}

void SiteContent::release() {
    released_ = true;
    start_.stop();
    readers_.waitForDone();
    hitCounter_.countStore().flush();
    pageStore_ = std::make_unique<PageStore>();
    catalogue_ = std::make_unique<Catalogue>(QString());
    names_.clear();
}
