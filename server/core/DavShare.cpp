#include "DavShare.h"

#include "Clock.h"
#include "DavListing.h"
#include "DavResources.h"
#include "HttpAnswer.h"
#include "ReceivedFiles.h"
#include "RequestMethods.h"
#include "ServedContent.h"
#include "ServerRoutes.h"
#include "ShareNames.h"
#include "StatusAnswers.h"
#include "UploadPolicy.h"
#include "UploadReceiver.h"

#include <algorithm>

namespace {
// Methods that change the share: taken only while uploading is allowed.
bool isWriting(const QByteArray& method) {
    return method == "PUT" || method == "POST" || method == "LOCK" || method == "UNLOCK" ||
           method == "PROPPATCH";
}

// Methods answered only to be refused: nobody on the network deletes, moves or renames.
bool isRefused(const QByteArray& method) {
    return method == "DELETE" || method == "MOVE" || method == "COPY" || method == "MKCOL";
}

const QByteArray xmlType = "application/xml; charset=utf-8";
const QByteArray xmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// An answer with an XML body, of known length.
QByteArray xmlAnswer(int status, const QByteArray& xml, const QByteArray& lockToken = {}) {
    const QByteArray body = xmlDeclaration + xml;
    HttpAnswer answer(status);
    if (!lockToken.isEmpty())
        answer.header("Lock-Token", QByteArray('<' + lockToken + '>'));
    return answer.contentType(xmlType).contentLength(body.size()).head() + body;
}

// The body's length from the head; -1 when it cannot be taken as it is.
qint64 bodyLength(const RequestHead& head) {
    if (head.headerCount("Content-Length") == 0)
        return 0;
    const QByteArray text = head.header("Content-Length");
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    bool ok = false;
    const qint64 length = text.toLongLong(&ok);
    return digits && ok && head.headerCount("Content-Length") == 1 ? length : -1;
}

QByteArray lockAnswer(int status, const DavLock& lock, bool withToken) {
    return xmlAnswer(status,
                     "<D:prop xmlns:D=\"DAV:\"><D:lockdiscovery>" +
                         DavActiveLock(lock, DavHref(lock.name)) + "</D:lockdiscovery></D:prop>\n",
                     withToken ? lock.token : QByteArray());
}
} // namespace

DavShare::DavShare(const UploadParts& parts, ServedContent& content, UploadHost& host)
    : parts_(parts), content_(content), host_(host), puts_(parts, host, "/") {}

DavShare::~DavShare() = default;

void DavShare::connectionEnded(int slot) {
    requests_.remove(slot);
    puts_.connectionEnded(slot);
}

BodyRoute::Step DavShare::start(int slot, const RequestHead& head, const QByteArray& rest) {
    if (head.method == "PUT")
        return put(slot, head, rest);
    // A body whose end only its coding tells would have to be decoded: the length must be known.
    if (head.headerCount("Transfer-Encoding") > 0 &&
        head.header("Transfer-Encoding").toLower() != "identity")
        return {Step::Answered, StatusAnswer(411)};
    const qint64 length = bodyLength(head);
    if (length < 0)
        return {Step::Answered, StatusAnswer(400)};
    if (length > BodyLimit)
        return {Step::Answered, StatusAnswer(413)};
    Request& request = requests_[slot];
    request = Request{head, {}, length};
    return take(slot, request, rest);
}

BodyRoute::Step DavShare::put(int slot, const RequestHead& head, const QByteArray& rest) {
    const QString name = nameOf(head);
    if (!parts_.policy.uploadingAllowed() || name.isEmpty())
        return puts_.start(slot, head, rest); // refused there, with its words
    // A name locked by another client is written only with its lock's token.
    const qint64 now = Clock::current().steadyMs();
    if (!locks_.allows(name, head.header("If"), now))
        return {Step::Answered, StatusAnswer(423)};
    const std::optional<DavLock> lock = locks_.lockOn(name, now);
    const QByteArray heldToken = lock ? lock->token : QByteArray();
    const QString address = host_.peerAddressOf(slot);
    const QString received = ReceivedName(name);
    if (host_.shareNameTaken(received) && fresh_.takeReplacement(received, address, heldToken, now))
        return puts_.startReplacing(slot, head, rest);
    Step step = puts_.start(slot, head, rest);
    // An empty file just made: the content may follow under the same name.
    if (step.kind == Step::Answered && step.bytes.startsWith("HTTP/1.1 201 ") &&
        head.header("Content-Length") == "0")
        fresh_.created(received, address, heldToken, now);
    return step;
}

BodyRoute::Step DavShare::feed(int slot, const QByteArray& chunk) {
    const auto it = requests_.find(slot);
    if (it == requests_.end())
        return puts_.feed(slot, chunk);
    return take(slot, *it, chunk);
}

BodyRoute::Step DavShare::take(int slot, Request& request, const QByteArray& bytes) {
    const qint64 part = std::min<qint64>(request.remaining, bytes.size());
    request.body += bytes.left(part);
    request.remaining -= part;
    if (request.remaining > 0)
        return {Step::Receiving};
    const Request whole = requests_.take(slot);
    return answer(whole.head, whole.body);
}

QString DavShare::nameOf(const RequestHead& head) {
    if (!head.path.startsWith(u'/'))
        return {};
    return head.path.mid(1);
}

QByteArray DavShare::activeLockOf(const QString& name) {
    const std::optional<DavLock> lock = locks_.lockOn(name, Clock::current().steadyMs());
    return lock ? DavActiveLock(*lock, DavHref(lock->name)) : QByteArray();
}

BodyRoute::Step DavShare::answer(const RequestHead& head, const QByteArray& body) {
    const QByteArray& method = head.method;
    if (method == "OPTIONS")
        return options(head);
    if (method == "PROPFIND")
        return propfind(head, body);
    if (isRefused(method))
        return {Step::Answered, StatusAnswer(403)};
    if (method == "UNLOCK")
        return unlock(head); // releasing a lock is never refused
    if (isWriting(method) && !parts_.policy.uploadingAllowed())
        return {Step::Answered, StatusAnswer(403)};
    if (method == "LOCK")
        return lock(head, body);
    if (method == "PROPPATCH")
        return proppatch(head, body);
    return {Step::Answered, StatusAnswer(405, AllowValue(MethodsTakenAt(head)))};
}

BodyRoute::Step DavShare::options(const RequestHead& head) const {
    QByteArrayList allowed;
    for (const QByteArray& method : MethodsTakenAt(head)) {
        if (!isRefused(method) && (parts_.policy.uploadingAllowed() || !isWriting(method)))
            allowed.append(method);
    }
    // Windows asks with OPTIONS before anything else and gives up on any refusal; Finder
    // mounts writable only when it sees class 2.
    return {Step::Answered, HttpAnswer(200)
                                .header("DAV", "1, 2")
                                .header("MS-Author-Via", "DAV")
                                .header("Allow", AllowValue(allowed))
                                .contentLength(0)
                                .head()};
}

BodyRoute::Step DavShare::propfind(const RequestHead& head, const QByteArray& body) {
    const QByteArray depth = head.header("Depth").trimmed().toLower();
    // A listing of unbounded depth is refused, as the standard allows (the share is flat
    // anyway); no Depth at all means infinity.
    if (head.headerCount("Depth") == 0 || depth == "infinity")
        return {Step::Answered,
                xmlAnswer(403, "<D:error xmlns:D=\"DAV:\"><D:propfind-finite-depth/></D:error>\n")};
    if (depth != "0" && depth != "1")
        return {Step::Answered, StatusAnswer(400)};
    const std::optional<PropfindBody> asked = ReadPropfindBody(body);
    if (!asked)
        return {Step::Answered, StatusAnswer(400)};
    if (content_.missingShareFolderPage() || head.path.isEmpty())
        return {Step::Answered, StatusAnswer(404)};

    DavResources resources(parts_.share, content_,
                           [this](const QString& name) { return activeLockOf(name); });
    std::unique_ptr<DavListing> listing;
    if (head.path == u"/") {
        listing = std::make_unique<DavListing>(resources, *asked, content_.pageNames(),
                                               content_.offeredFileNames(), depth == "1");
    } else {
        const QString name = nameOf(head);
        std::optional<DavResource> single;
        if (!name.contains(u'/'))
            single = resources.named(name);
        if (!single)
            return {Step::Answered, StatusAnswer(404)};
        listing = std::make_unique<DavListing>(resources, *asked, std::move(*single));
    }
    const QByteArray answerHead =
        HttpAnswer(207).contentType(xmlType).header("Transfer-Encoding", "chunked").head();
    return {Step::Answered, answerHead, std::move(listing)};
}

BodyRoute::Step DavShare::proppatch(const RequestHead& head, const QByteArray& body) {
    const std::optional<ProppatchBody> patch = ReadProppatchBody(body);
    if (!patch)
        return {Step::Answered, StatusAnswer(400)};
    const QString name = nameOf(head);
    const DavResources resources(parts_.share, content_);
    if (head.path != u"/" && (name.contains(u'/') || !resources.named(name)))
        return {Step::Answered, StatusAnswer(404)};
    if (!name.isEmpty() && !locks_.allows(name, head.header("If"), Clock::current().steadyMs()))
        return {Step::Answered, StatusAnswer(423)};
    // The standard's own properties are the server's to say; any other (the times a Windows
    // client sets after a copy) is taken and not kept. The change is all or nothing: once one
    // is refused, the others fail with it.
    QByteArray taken;
    QByteArray refused;
    for (const DavPropertyName& p : patch->names) {
        QByteArray element;
        if (p.space == u"DAV:")
            element = "<D:" + p.name.toUtf8() + "/>";
        else
            element =
                "<x:" + p.name.toUtf8() + " xmlns:x=\"" + p.space.toHtmlEscaped().toUtf8() + "\"/>";
        (p.space == u"DAV:" ? refused : taken) += element;
    }
    QByteArray stats;
    if (!refused.isEmpty()) {
        stats += "<D:propstat><D:prop>" + refused +
                 "</D:prop><D:status>HTTP/1.1 403 Forbidden</D:status>"
                 "<D:error><D:cannot-modify-protected-property/></D:error></D:propstat>";
    }
    if (!taken.isEmpty()) {
        stats += "<D:propstat><D:prop>" + taken + "</D:prop><D:status>HTTP/1.1 " +
                 (refused.isEmpty() ? "200 OK" : "424 Failed Dependency") +
                 "</D:status></D:propstat>";
    }
    return {Step::Answered,
            xmlAnswer(207, "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>" + DavHref(name) +
                               "</D:href>" + stats + "</D:response></D:multistatus>\n")};
}

BodyRoute::Step DavShare::lock(const RequestHead& head, const QByteArray& body) {
    const QString name = nameOf(head);
    if (name.isEmpty() || name.contains(u'/'))
        return {Step::Answered, StatusAnswer(403)}; // the share itself is never locked
    const int seconds = DavLockSeconds(head.header("Timeout"));
    const qint64 now = Clock::current().steadyMs();
    if (body.trimmed().isEmpty()) {
        // A refresh of the lock the If header names.
        const std::optional<DavLock> lock = locks_.refresh(name, head.header("If"), seconds, now);
        if (!lock)
            return {Step::Answered, StatusAnswer(412)};
        return {Step::Answered, lockAnswer(200, *lock, false)};
    }
    const std::optional<LockBody> asked = ReadLockBody(body);
    if (!asked)
        return {Step::Answered, StatusAnswer(400)};
    if (!asked->exclusive || !asked->write)
        return {Step::Answered, StatusAnswer(412)}; // only exclusive write locks are granted
    // A name is locked to be written: an offered one, or a new one an upload may take. The lock
    // alone makes no file; the PUT that follows does.
    const bool offered = DavResources(parts_.share, content_).named(name).has_value();
    if (!offered && (!IsReceivableName(name) || content_.shareNameTaken(name)))
        return {Step::Answered, StatusAnswer(403)};
    DavLocks::Refusal why = DavLocks::Refusal::Locked;
    const std::optional<DavLock> lock = locks_.lock(name, asked->owner, seconds, now, &why);
    if (!lock)
        return {Step::Answered, StatusAnswer(why == DavLocks::Refusal::Locked ? 423 : 503)};
    return {Step::Answered, lockAnswer(200, *lock, true)};
}

BodyRoute::Step DavShare::unlock(const RequestHead& head) {
    QByteArray token = head.header("Lock-Token").trimmed();
    if (token.startsWith('<') && token.endsWith('>'))
        token = token.mid(1, token.size() - 2);
    if (token.isEmpty())
        return {Step::Answered, StatusAnswer(400)};
    if (!locks_.unlock(nameOf(head), token))
        return {Step::Answered, StatusAnswer(409)};
    return {Step::Answered, HttpAnswer(204).head()};
}
