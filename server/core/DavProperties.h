#pragma once

#include "DavRequestBody.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The properties of the share's resources for clients that mount it, and the XML of a
// PROPFIND's answer: one <response> per resource. Pure: a resource's facts in, XML out.
//
//   QByteArray xml = MultistatusStart() + DavResponse(resource, asked) + MultistatusEnd();

struct DavResource {
    QString name;            // as on disk; empty for the share itself ("/")
    bool collection = false; // the share itself
    qint64 length = 0;       // bytes a GET answers with
    QDateTime modified;
    QDateTime created;
    QByteArray contentType; // as a GET answers; empty for the share itself
    QByteArray etag;        // as a GET answers; empty when GET sends none
    struct Quota {
        qint64 available = 0;
        qint64 used = 0;
    };
    std::optional<Quota> quota; // the share itself: its disk's free and used bytes
    QByteArray activeLock;      // a <D:activelock> element while the name is locked
};

// "/" and the name percent-encoded as UTF-8.
QByteArray DavHref(const QString& name);
// The standard ("DAV:") live properties a resource has; the quota ones only on the share.
QList<DavPropertyName> DavPropertyNames(const DavResource& resource);

QByteArray MultistatusStart();
QByteArray MultistatusEnd();
// The resource's <response> with the properties asked: every one it has (but the quota, which
// must be asked by name), their names alone, or the named ones with a 404 part for those it
// does not have.
QByteArray DavResponse(const DavResource& resource, const PropfindBody& asked);
// The <supportedlock> value: exclusive write locks.
QByteArray DavSupportedLock();
// An ISO 8601 time as creationdate takes it: "2026-12-13T21:50:31Z".
QByteArray DavCreationDate(const QDateTime& time);
