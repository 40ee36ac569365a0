#include "DavResources.h"

#include "ContentTypes.h"
#include "ServedContent.h"
#include "ServerAnswers.h"
#include "ShareLocation.h"
#include "ShareNames.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {
// A file's times as an answer gives them: whole seconds.
QDateTime seconds(const QDateTime& time) {
    return QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch(), Qt::UTC);
}

QDateTime createdOf(const QFileInfo& info) {
    const QDateTime birth = info.birthTime();
    return seconds(birth.isValid() ? birth : info.lastModified());
}
} // namespace

DavResources::DavResources(const ShareLocation& share, ServedContent& content,
                           std::function<QByteArray(const QString&)> lockOf)
    : share_(share), content_(content), lockOf_(std::move(lockOf)) {}

DavResource DavResources::root() const {
    const QFileInfo info(share_.shareFolder());
    DavResource r;
    r.collection = true;
    r.modified = seconds(info.lastModified());
    r.created = createdOf(info);
    const QStorageInfo disk(share_.shareFolder());
    if (disk.isValid())
        r.quota = DavResource::Quota{disk.bytesAvailable(), disk.bytesTotal() - disk.bytesFree()};
    return r;
}

std::optional<DavResource> DavResources::named(const QString& name) const {
    if (std::optional<DavResource> r = page(name))
        return r;
    return file(name);
}

std::optional<DavResource> DavResources::page(const QString& name) const {
    const QString path = content_.pagePath(name);
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    DavResource r;
    r.name = info.fileName();
    // A page's answer is its text as served now, which may differ from the file on disk.
    const std::optional<qint64> length = content_.pageLength(name);
    if (!length)
        return std::nullopt; // not readable: a GET would not serve it either
    r.length = *length;
    r.modified = seconds(info.lastModified());
    r.created = createdOf(info);
    r.contentType = ContentTypeOf(r.name);
    if (lockOf_)
        r.activeLock = lockOf_(r.name);
    return r;
}

std::optional<DavResource> DavResources::file(const QString& name) const {
    // Names of pages are served as pages or not at all.
    if (IsPageName(name))
        return std::nullopt;
    const QString path = content_.offeredFilePath(name);
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt; // an offered folder is never served
    DavResource r;
    r.name = info.fileName();
    r.length = info.size();
    r.modified = seconds(info.lastModified());
    r.created = createdOf(info);
    r.contentType = ContentTypeOf(r.name);
    r.etag = FileEntityTag(r.length, r.modified);
    if (lockOf_)
        r.activeLock = lockOf_(r.name);
    return r;
}
