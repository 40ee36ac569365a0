#include "TusAnswers.h"

#include "TusHead.h"
#include "http/HttpAnswer.h"

namespace {
HttpAnswer tusAnswer(int status) {
    HttpAnswer answer(status);
    answer.header("Tus-Resumable", Tus::Version);
    return answer;
}

HttpAnswer& withState(HttpAnswer& answer, const TusRecord& record) {
    answer.header("Upload-Offset", QByteArray::number(record.offset));
    if (!record.complete())
        answer.header("Upload-Expires", HttpDate(record.expires));
    return answer;
}
} // namespace

QByteArray TusAnswers::options(qint64 maxBytes, const QByteArray& allow) {
    return tusAnswer(204)
        .header("Tus-Version", Tus::Version)
        .header("Tus-Extension", Tus::Extensions)
        .header("Tus-Max-Size", QByteArray::number(maxBytes))
        .header("Tus-Checksum-Algorithm", Tus::ChecksumAlgorithms)
        .header("Allow", allow)
        .head();
}

QByteArray TusAnswers::created(const TusRecord& record) {
    HttpAnswer answer = tusAnswer(201);
    answer.header("Location", QByteArray(Tus::Path + record.id));
    return withState(answer, record).contentLength(0).head();
}

QByteArray TusAnswers::pieceTaken(const TusRecord& record) {
    HttpAnswer answer = tusAnswer(204);
    return withState(answer, record).head();
}

QByteArray TusAnswers::state(const TusRecord& record) {
    HttpAnswer answer = tusAnswer(200);
    withState(answer, record)
        .header("Upload-Length", QByteArray::number(record.length))
        .header("Upload-Metadata", QByteArray("filename " + record.name.toUtf8().toBase64()))
        .header("Cache-Control", "no-store");
    return answer.head();
}

QByteArray TusAnswers::removed() {
    return tusAnswer(204).head();
}

QByteArray TusAnswers::refusal(int status, QByteArrayView words, qint64 offset) {
    const QByteArray body = words.toByteArray() + "\r\n";
    HttpAnswer answer = tusAnswer(status);
    if (offset >= 0)
        answer.header("Upload-Offset", QByteArray::number(offset));
    if (status == 412)
        answer.header("Tus-Version", Tus::Version);
    return answer.contentType("text/plain; charset=utf-8").contentLength(body.size()).head() + body;
}
