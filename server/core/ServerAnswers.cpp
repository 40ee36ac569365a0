#include "ServerAnswers.h"

#include "ContentTypes.h"
#include "http/ByteRange.h"
#include "http/HttpAnswer.h"

namespace {
constexpr int busyRetrySeconds = 5;

// If-None-Match holds "*" or a list of tags; they are compared weakly, as for a cache.
bool matchesAnyTag(const QByteArray& header, const QByteArray& tag) {
    if (header.trimmed() == "*")
        return true;
    for (QByteArray candidate : header.split(',')) {
        candidate = candidate.trimmed();
        if (candidate.startsWith("W/"))
            candidate = candidate.mid(2);
        if (candidate == tag)
            return true;
    }
    return false;
}
} // namespace

QByteArray FileEntityTag(qint64 size, const QDateTime& modified) {
    return '"' + QByteArray::number(size, 16) + '-' +
           QByteArray::number(modified.toMSecsSinceEpoch(), 16) + '"';
}

QByteArray PageAnswerHead(int status, const QString& pageName, qint64 bodyLength) {
    HttpAnswer answer(status);
    answer.contentType(ContentTypeOf(pageName)).contentLength(bodyLength);
    if (status == 503)
        answer.retryAfter(busyRetrySeconds);
    return answer.head();
}

FileAnswer PlanFileAnswer(const RequestHead& request, const QString& diskName, qint64 size,
                          const QDateTime& modified) {
    const QByteArray tag = FileEntityTag(size, modified);
    FileAnswer plan;
    if (request.headerCount("If-None-Match") > 0 &&
        matchesAnyTag(request.header("If-None-Match"), tag)) {
        plan.head = HttpAnswer(304).header("ETag", tag).lastModified(modified).head();
        return plan;
    }
    ByteRange range = ParseByteRange(request.header("Range"), size);
    if (range.kind != ByteRange::Kind::Whole && !IfRangeHolds(request.header("If-Range"), modified))
        range = ParseByteRange({}, size);

    const QByteArray type = ContentTypeOf(diskName);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        plan.head = HttpAnswer(416)
                        .contentLength(0)
                        .header("ETag", tag)
                        .lastModified(modified)
                        .acceptRanges()
                        .unsatisfiedRange(size)
                        .head();
        return plan;
    }
    const bool partial = range.kind == ByteRange::Kind::Partial;
    HttpAnswer answer(partial ? 206 : 200);
    answer.contentType(type)
        .contentLength(partial ? range.length() : size)
        .header("ETag", tag)
        .lastModified(modified)
        .acceptRanges();
    if (partial)
        answer.contentRange(range.first, range.last, size);
    answer.contentDisposition(IsShownInBrowser(type) ? HttpAnswer::Disposition::Inline
                                                     : HttpAnswer::Disposition::Attachment,
                              diskName);
    plan.head = answer.head();
    plan.offset = partial ? range.first : 0;
    plan.length = partial ? range.length() : size;
    plan.newDownload = plan.offset == 0;
    return plan;
}
