#include "DavProperties.h"

#include "http/HttpAnswer.h"

#include <QUrl>

namespace {
const QString dav = QStringLiteral("DAV:");

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// The value of a property the resource has; nothing when it has none.
std::optional<QByteArray> valueOf(const DavResource& r, const QString& name) {
    if (name == u"resourcetype")
        return r.collection ? QByteArray("<D:collection/>") : QByteArray();
    if (name == u"displayname")
        return escaped(r.name);
    if (name == u"getlastmodified" && r.modified.isValid())
        return HttpDate(r.modified);
    if (name == u"creationdate" && r.created.isValid())
        return DavCreationDate(r.created);
    if (name == u"supportedlock")
        return DavSupportedLock();
    if (name == u"lockdiscovery")
        return r.activeLock;
    if (!r.collection) {
        if (name == u"getcontentlength")
            return QByteArray::number(r.length);
        if (name == u"getcontenttype")
            return escaped(QString::fromLatin1(r.contentType));
        if (name == u"getetag" && !r.etag.isEmpty())
            return escaped(QString::fromLatin1(r.etag));
    }
    if (r.quota && name == u"quota-available-bytes")
        return QByteArray::number(r.quota->available);
    if (r.quota && name == u"quota-used-bytes")
        return QByteArray::number(r.quota->used);
    return std::nullopt;
}

// An empty element of that name, its namespace declared unless it is "DAV:".
QByteArray emptyElement(const DavPropertyName& p) {
    if (p.space == dav)
        return "<D:" + p.name.toUtf8() + "/>";
    if (p.space.isEmpty())
        return "<" + p.name.toUtf8() + " xmlns=\"\"/>";
    return "<x:" + p.name.toUtf8() + " xmlns:x=\"" + escaped(p.space) + "\"/>";
}

QByteArray propstat(const QByteArray& props, const char* status) {
    return "<D:propstat><D:prop>" + props + "</D:prop><D:status>HTTP/1.1 " + status +
           "</D:status></D:propstat>";
}
} // namespace

QByteArray DavHref(const QString& name) {
    return '/' + QUrl::toPercentEncoding(name);
}

QList<DavPropertyName> DavPropertyNames(const DavResource& resource) {
    static const char* const names[] = {
        "resourcetype",          "displayname",      "getcontentlength",
        "getlastmodified",       "getcontenttype",   "getetag",
        "creationdate",          "supportedlock",    "lockdiscovery",
        "quota-available-bytes", "quota-used-bytes",
    };
    QList<DavPropertyName> has;
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        if (valueOf(resource, n))
            has.append({dav, n});
    }
    return has;
}

QByteArray MultistatusStart() {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">\n";
}

QByteArray MultistatusEnd() {
    return "</D:multistatus>\n";
}

QByteArray DavResponse(const DavResource& resource, const PropfindBody& asked) {
    QByteArray found;
    QByteArray missing;
    const QList<DavPropertyName> names =
        asked.kind == PropfindBody::Kind::Named ? asked.names : DavPropertyNames(resource);
    for (const DavPropertyName& p : names) {
        if (asked.kind == PropfindBody::Kind::PropName) {
            found += emptyElement(p);
            continue;
        }
        const bool quota = p.name.startsWith(u"quota-");
        if (asked.kind == PropfindBody::Kind::AllProp && quota)
            continue;
        const std::optional<QByteArray> value =
            p.space == dav ? valueOf(resource, p.name) : std::nullopt;
        if (!value) {
            missing += emptyElement(p);
            continue;
        }
        const QByteArray tag = "D:" + p.name.toUtf8();
        if (value->isEmpty())
            found += "<" + tag + "/>";
        else
            found += "<" + tag + ">" + *value + "</" + tag + ">";
    }
    QByteArray out = "<D:response><D:href>" + DavHref(resource.name) + "</D:href>";
    if (!found.isEmpty() || missing.isEmpty())
        out += propstat(found, "200 OK");
    if (!missing.isEmpty())
        out += propstat(missing, "404 Not Found");
    return out + "</D:response>\n";
}

QByteArray DavSupportedLock() {
    return "<D:lockentry><D:lockscope><D:exclusive/></D:lockscope>"
           "<D:locktype><D:write/></D:locktype></D:lockentry>";
}

QByteArray DavCreationDate(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate).toLatin1();
}
