#include "KnownShareNames.h"

#include "FolderListing.h"
#include "ShareNames.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>

#include <sys/stat.h>

namespace {
// The key names are known by: received form, upper case.
QString keyOf(const QString& name) {
    return MatchName(ReceivedName(name));
}
} // namespace

KnownShareNames::KnownShareNames(QObject* parent) : QObject(parent) {
    if (watch_.fd() >= 0) {
        ready_ = new QSocketNotifier(watch_.fd(), QSocketNotifier::Read, this);
        connect(ready_, &QSocketNotifier::activated, this, &KnownShareNames::absorbReports);
    }
}

KnownShareNames::~KnownShareNames() {
    delete ready_; // before the watch's descriptor closes
}

void KnownShareNames::watch(const QString& folder) {
    if (folder == folder_)
        return;
    absorbReports();
    folder_ = folder;
    watch_.watch(folder);
}

void KnownShareNames::readingTaken(quint64 number, std::shared_ptr<const ShareListing> listing) {
    listing_ = std::move(listing);
    for (auto it = arrived_.begin(); it != arrived_.end();)
        it = it->readingsBegun < number ? arrived_.erase(it) : std::next(it);
}

void KnownShareNames::clear() {
    arrived_.clear();
    listing_.reset();
}

bool KnownShareNames::exists(const QString& diskName) const {
    struct stat info {};
    const QString path = folder_ + QLatin1Char('/') + diskName;
    return !diskName.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool KnownShareNames::taken(const QString& name) {
    absorbReports();
    const QString key = keyOf(name);
    const auto arrived = arrived_.constFind(key);
    if (arrived != arrived_.cend() && exists(arrived->diskName))
        return true;
    return listing_ && exists(listing_->takenBy(key));
}

void KnownShareNames::received(const QString& name, bool offered) {
    // A file received into another folder (one shared before) is none of this one's.
    if (exists(name))
        arrived_.insert(keyOf(name), Arrived{name, readingsBegun_, offered});
}

QString KnownShareNames::receivedDiskName(const QString& name) const {
    const auto arrived = arrived_.constFind(MatchName(name));
    return arrived != arrived_.cend() && arrived->offered ? arrived->diskName : QString();
}

QStringList KnownShareNames::receivedNames() const {
    QStringList names;
    for (auto it = arrived_.cbegin(); it != arrived_.cend(); ++it) {
        if (it->offered)
            names.append(MatchName(it->diskName));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void KnownShareNames::absorbReports() {
    bool overflowed = false;
    for (const QString& name : watch_.take(&overflowed)) {
        // A received file is reported too (its temporary name renamed): it stays offered.
        if (IsShareName(name) && !arrived_.contains(keyOf(name)))
            arrived_.insert(keyOf(name), Arrived{name, readingsBegun_});
    }
    if (overflowed)
        emit reportsLost();
}
