#include "ServerAnswers.h"

#include "ContentTypes.h"
#include "http/ByteRange.h"
#include "http/HttpAnswer.h"

namespace {
constexpr int busyRetrySeconds = 5;
} // namespace

QByteArray PageAnswerHead(int status, const QString& pageName, qint64 bodyLength) {
    HttpAnswer answer(status);
    answer.contentType(ContentTypeOf(pageName)).contentLength(bodyLength);
    if (status == 503)
        answer.retryAfter(busyRetrySeconds);
    return answer.head();
}

FileAnswer PlanFileAnswer(const RequestHead& request, const QString& diskName, qint64 size,
                          const QDateTime& modified) {
    ByteRange range = ParseByteRange(request.header("Range"), size);
    if (range.kind != ByteRange::Kind::Whole && !IfRangeHolds(request.header("If-Range"), modified))
        range = ParseByteRange({}, size);

    const QByteArray type = ContentTypeOf(diskName);
    FileAnswer plan;
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        plan.head = HttpAnswer(416)
                        .contentLength(0)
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
