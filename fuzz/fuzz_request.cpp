// Request parsing and routing: any bytes a browser could send, read by the one request head
// parser, then the site's rules and the route table over the parsed request.
#include "BrowserUploadHead.h"
#include "ByteRange.h"
#include "FuzzSupport.h"
#include "RequestParsing.h"
#include "ServerAnswers.h"
#include "ServerRoutes.h"
#include "ShareNames.h"
#include "TusHead.h"

#include <QStringDecoder>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {
// A name found in a request is one the share folder's name rule accepts (so no folder part and
// no control or format character): only such names can be offered.
void checkFoundName(const QString& name) {
    FUZZ_CHECK(IsShareName(name));
    FUZZ_CHECK(!name.contains(QLatin1Char('/')));
    for (const QChar c : name)
        FUZZ_CHECK(c.category() != QChar::Other_Control);
}

constexpr qsizetype kMaxHeadBytes = 16384;

QByteArrayList allowedMethods(const QByteArray& allow) {
    QByteArrayList methods;
    for (const QByteArray& method : allow.split(','))
        methods += method.trimmed();
    return methods;
}

// A route takes only the methods and paths it is for: pages are only read, uploads arrive only
// at their own places, and every method taken is one the Allow header names, but the few the
// shared folder takes only to refuse.
void checkRoute(const RequestHead& head, ServerRoute route) {
    const bool refusedOnly = head.method == "DELETE" || head.method == "MOVE" ||
                             head.method == "COPY" || head.method == "MKCOL";
    FUZZ_CHECK(MethodsTakenAt(head).contains(head.method) ||
               (route == ServerRoute::Dav && refusedOnly));
    switch (route) {
    case ServerRoute::Site:
        FUZZ_CHECK(head.method == "GET" || head.method == "HEAD");
        break;
    case ServerRoute::PutUpload:
        FUZZ_CHECK(head.method == "PUT" && head.rawPath.startsWith(UploadPutPrefix));
        break;
    case ServerRoute::FormUpload:
        FUZZ_CHECK(head.method == "POST" && head.rawPath == UploadFormPath);
        break;
    case ServerRoute::Tus:
        FUZZ_CHECK(head.rawPath.startsWith(Tus::Path));
        break;
    case ServerRoute::Dav:
        FUZZ_CHECK(head.method != "GET" && head.method != "HEAD" && head.method != "POST" &&
                   head.method != "PATCH");
        break;
    }
}

void checkParsing(const QByteArray& request) {
    const RequestHead head = ParseRequestHead(request, kMaxHeadBytes);
    if (head.status != RequestHead::Status::Complete)
        return;
    const QString page = GetRequestedPage(head);
    const QString file = GetRequestedFile(head);
    if (!page.isEmpty()) {
        checkFoundName(page);
        FUZZ_CHECK(page == QLatin1String("index.htm") || page.contains(QLatin1String(".htm")));
    }
    if (!file.isEmpty())
        checkFoundName(file);
    // Every request gets one decision; a refusal always names what is taken instead.
    const RouteDecision decision = DecideServerRoute(head);
    if (decision.kind == RouteDecision::Kind::NotAllowed ||
        decision.kind == RouteDecision::Kind::Options) {
        const QByteArrayList allowed = allowedMethods(decision.allow);
        FUZZ_CHECK(allowed.contains("OPTIONS") && !allowed.contains(head.method));
    }
    if (decision.kind == RouteDecision::Kind::Route)
        checkRoute(head, decision.route);
}

// A name a browser asks for, percent-encoded as it does, comes back unchanged when the name
// rule accepts it, and is refused otherwise.
void checkNameRoundTrip(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8(bytes);
    if (utf8.hasError() || name.isEmpty())
        return;
    const RequestHead request = ParseRequestHead("GET /" + QUrl::toPercentEncoding(name) +
                                                     " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                                 kMaxHeadBytes);
    FUZZ_CHECK(request.status == RequestHead::Status::Complete);
    const bool offered = IsShareName(name);
    const QString page = GetRequestedPage(request);
    if (offered && name.contains(QLatin1String(".htm")))
        FUZZ_CHECK(page == name);
    else
        FUZZ_CHECK(page.isEmpty());
    const QString file = GetRequestedFile(request);
    if (offered)
        FUZZ_CHECK(file == name);
    else
        FUZZ_CHECK(file.isEmpty());
}

// Whatever Range and If-Range a request carries, the answer names bytes inside the file, its
// head is one well-formed head, and its length is the body it announces.
void checkFileAnswer(const QByteArray& bytes) {
    const RequestHead request =
        ParseRequestHead("GET /a.zip HTTP/1.1\r\n" + bytes + "\r\n\r\n", kMaxHeadBytes);
    if (request.status != RequestHead::Status::Complete)
        return;
    const qint64 size = bytes.size() * 37;
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const ByteRange range = ParseByteRange(request.header("Range"), size);
    if (range.kind == ByteRange::Kind::Partial)
        FUZZ_CHECK(range.first >= 0 && range.first <= range.last && range.last < size);
    const FileAnswer plan = PlanFileAnswer(request, QStringLiteral("a.zip"), size, modified);
    FUZZ_CHECK(plan.head.startsWith("HTTP/1.1 2") || plan.head.startsWith("HTTP/1.1 416 "));
    FUZZ_CHECK(plan.head.endsWith("\r\nConnection: close\r\n\r\n"));
    FUZZ_CHECK(plan.head.indexOf("\r\n\r\n") == plan.head.size() - 4);
    FUZZ_CHECK(plan.offset >= 0 && plan.length >= 0 && plan.offset + plan.length <= size);
    if (plan.length > 0)
        FUZZ_CHECK(plan.head.contains(
            QByteArray("\r\nContent-Length: " + QByteArray::number(plan.length) + "\r\n")));
    FUZZ_CHECK(!plan.newDownload || plan.offset == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkParsing(input);
    checkNameRoundTrip(input);
    checkFileAnswer(input);
    return 0;
}
