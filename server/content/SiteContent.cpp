#include "SiteContent.h"

#include "DateTimeText.h"
#include "FolderListing.h"
#include "GeneratedPages.h"
#include "ServerEngine.h"
#include "ShareNames.h"
#include "ShareReading.h"
#include "UserInteraction.h"
#include "clsWebFiles.h"
#include "clsWebPages.h"

#include <QEventLoop>
#include <QFile>

#include <stdexcept>
#include <utility>

#include <sys/stat.h>

namespace {
struct Superseded {
    std::unique_ptr<clsWebPages> pages;
    std::unique_ptr<clsWebFiles> files;
    std::shared_ptr<const ShareListing> listing;
};
} // namespace

SiteContent::SiteContent(ServerEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine), hitCounter_(engine),
      mcWebPages_(std::make_unique<clsWebPages>()),
      mcWebFiles_(std::make_unique<clsWebFiles>(QString())) {
    // One reading at a time: a second one would only read the same folder again.
    readers_.setMaxThreadCount(1);
    start_.setSingleShot(true);
    start_.setInterval(0);
    connect(&start_, &QTimer::timeout, this, &SiteContent::startReading);
    if (watch_.fd() >= 0) {
        watchReady_ = new QSocketNotifier(watch_.fd(), QSocketNotifier::Read, this);
        connect(watchReady_, &QSocketNotifier::activated, this, &SiteContent::absorbWatch);
    }
}

SiteContent::~SiteContent() {
    readers_.waitForDone();
    delete watchReady_; // before the watch's descriptor closes
}

bool SiteContent::pageExists(const QString& name) const {
    return mcWebPages_->PageExists(name);
}

QString SiteContent::pageDiskName(const QString& name) const {
    return mcWebPages_->DiskName(name);
}

QByteArray SiteContent::pageText(const QString& name) {
    return mcWebPages_->text(name);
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

void SiteContent::ReloadShareFolder() {
    requestReload();
    const quint64 wanted = requested_;
    QEventLoop wait;
    connect(this, &SiteContent::reloadDone, &wait, &QEventLoop::quit);
    while (applied_ < wanted && !released_)
        wait.exec();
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
    const quint64 number = ++readingsBegun_;
    const QString folder = engine_.shareFolder();
    // Watched before it is listed: nothing that comes between is missed.
    if (watch_.folder() != folder) {
        absorbWatch();
        watch_.watch(folder);
    }
    auto reading = std::make_shared<ShareReading>(folder, engine_.localIP(), fileTypes_);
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
        reading->folder == engine_.shareFolder() && reading->localIP == engine_.localIP();
    if (current && !released_) {
        if (reading->pages) {
            // The old store and catalogue hold a name per file: they are let go on the
            // reading thread, not here.
            auto old = std::make_shared<Superseded>();
            old->pages = std::exchange(mcWebPages_, std::move(reading->pages));
            old->files = std::exchange(mcWebFiles_, std::move(reading->files));
            old->listing = std::exchange(listing_, reading->listing);
            reading->listing.reset();
            readers_.start([old]() mutable { old.reset(); });
            // Types met for the first time, registered as the catalogue did in its copy.
            for (int row = 1; row <= FileTypes::RowCount; ++row) {
                const QString& extension = reading->types.row(row).extension;
                if (!extension.isEmpty() && fileTypes_.find(extension) == 0)
                    fileTypes_.addShown(extension);
            }
            emit sharedFilesChanged({});
            if (!reading->hasPages)
                engine_.interaction().notice(QString::fromLatin1(PageStoreTexts::NoPages));
        }
        if (reading->error.isEmpty())
            reading->publishPage();
        if (reading->error.isEmpty()) {
            failureShown_ = false;
        } else {
            failedUpTo_ = upTo;
            failure_ = reading->error;
            // Said once, not at every upload while the disk stays full; the page before stays.
            if (!failureShown_)
                engine_.appendActivity(QStringLiteral("\r\n") + DateTimeText() +
                                           QStringLiteral(" files.htm could not be rebuilt: ") +
                                           failure_,
                                       ActivityColour::Red);
            failureShown_ = true;
        }
        emit sharedFilesChanged(mcWebFiles_->Files());
    }
    applied_ = std::max(applied_, upTo);
    // What came before this reading began is in its listing.
    for (auto it = arrived_.begin(); it != arrived_.end();)
        it = it->readingsBegun < number ? arrived_.erase(it) : std::next(it);
    if (applied_ < requested_)
        start_.start();
    emit reloadDone();
}

bool SiteContent::shareNameTaken(const QString& name) {
    absorbWatch();
    const QString upper = MatchName(name);
    // An entry deleted since (by hand) frees its name again.
    const auto exists = [this](const QString& diskName) {
        struct stat info {};
        return !diskName.isEmpty() &&
               ::lstat(QFile::encodeName(engine_.shareFile(diskName)).constData(), &info) == 0;
    };
    const auto arrived = arrived_.constFind(upper);
    if (arrived != arrived_.cend() && exists(arrived->diskName))
        return true;
    return listing_ && exists(listing_->diskName(upper));
}

void SiteContent::fileReceived(const QString& name) {
    arrived_.insert(MatchName(name), Arrived{name, readingsBegun_});
    requestReload();
}

void SiteContent::absorbWatch() {
    bool overflowed = false;
    for (const QString& name : watch_.take(&overflowed)) {
        if (IsShareName(name))
            arrived_.insert(MatchName(name), Arrived{name, readingsBegun_});
    }
    // Reports were lost: the next reading knows the folder again.
    if (overflowed)
        requestReload();
}

void SiteContent::ResetFilesPage() {
    ::ResetFilesPage(engine_.shareFolder());
}

void SiteContent::UpdateIndexIP() {
    ::UpdateIndexIP(engine_.shareFolder(), engine_.localIP());
}

void SiteContent::release() {
    released_ = true;
    start_.stop();
    readers_.waitForDone();
    hitCounter_.countStore().flush();
    mcWebPages_ = std::make_unique<clsWebPages>();
    mcWebFiles_ = std::make_unique<clsWebFiles>(QString());
    listing_.reset();
}
