#pragma once

#include "BodyRoute.h"
#include "BrowserUploads.h"
#include "DavFreshFiles.h"
#include "DavLocks.h"

#include <QHash>

class ServedContent;
class UploadHost;

// The share for clients that mount it as a folder (WebDAV, class 1 and 2): the site root is the
// one collection, holding what the site offers. OPTIONS says what is taken; PROPFIND lists the
// share (Depth 0 or 1) or one name with their properties, the answer made as the connection
// drains. While uploading is allowed, PUT stores a new name under every rule of the other
// upload paths (an empty file it has just made may be replaced once by its maker: see
// DavFreshFiles), and LOCK/UNLOCK/PROPPATCH let clients that lock before they write, or set
// times after, do so. Nothing is ever deleted, moved, copied over or made a folder.
//
// Every request's body but a PUT's is read whole before it is answered, up to BodyLimit bytes.
class DavShare : public BodyRoute {
public:
    static constexpr qint64 BodyLimit = 1024 * 1024;

    DavShare(const UploadParts& parts, ServedContent& content, UploadHost& host);
    ~DavShare() override;

    Step start(int slot, const RequestHead& head, const QByteArray& rest) override;
    Step feed(int slot, const QByteArray& chunk) override;
    void connectionEnded(int slot) override;

private:
    struct Request {
        RequestHead head;
        QByteArray body;
        qint64 remaining = 0;
    };
    Step put(int slot, const RequestHead& head, const QByteArray& rest);
    Step take(int slot, Request& request, const QByteArray& bytes);
    Step answer(const RequestHead& head, const QByteArray& body);
    Step options(const RequestHead& head) const;
    Step propfind(const RequestHead& head, const QByteArray& body);
    Step proppatch(const RequestHead& head, const QByteArray& body);
    Step lock(const RequestHead& head, const QByteArray& body);
    Step unlock(const RequestHead& head);
    // The share's name the request's path gives ("/NAME"); empty for the root or no name.
    static QString nameOf(const RequestHead& head);
    QByteArray activeLockOf(const QString& name);

    UploadParts parts_;
    ServedContent& content_;
    UploadHost& host_;
    BrowserUploads puts_; // PUT at the root: the upload page's PUT under another prefix
    DavLocks locks_;
    DavFreshFiles fresh_;
    QHash<int, Request> requests_; // by slot, while the body arrives
};
