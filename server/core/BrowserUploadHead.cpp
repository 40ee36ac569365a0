#include "BrowserUploadHead.h"

#include "http/PercentDecoding.h"

#include <QList>

#include <algorithm>

namespace {
// "multipart/form-data; boundary=X" (X may be quoted); empty when it is not such a type.
QByteArray multipartBoundary(const QByteArray& type) {
    const QList<QByteArray> parts = type.split(';');
    if (parts.first().trimmed().toLower() != "multipart/form-data")
        return {};
    for (const QByteArray& part : parts.mid(1)) {
        const QByteArray p = part.trimmed();
        if (!p.toLower().startsWith("boundary="))
            continue;
        QByteArray b = p.mid(9);
        if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
            b = b.mid(1, b.size() - 2);
        // What the standard allows: 1 to 70 characters, no line ends.
        if (b.isEmpty() || b.size() > 70 || b.contains('\r') || b.contains('\n'))
            return {};
        return b;
    }
    return {};
}

bool isDigits(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

BodyLength ReadBodyLength(const RequestHead& request) {
    BodyLength body;
    if (request.headerCount("Transfer-Encoding") > 0 &&
        request.header("Transfer-Encoding").toLower() != "identity") {
        body.status = UploadHead::Status::NoLength;
        return body;
    }
    const int lengths = request.headerCount("Content-Length");
    if (lengths == 0) {
        body.status = UploadHead::Status::NoLength;
        return body;
    }
    // One length, digits only: two differing lengths could make two readers disagree.
    const QByteArray length = request.header("Content-Length");
    bool ok = false;
    body.length = length.toLongLong(&ok);
    if (!ok || lengths != 1 || !isDigits(length) || body.length < 0)
        return body;
    body.status = UploadHead::Status::Ok;
    return body;
}

UploadHead ReadUploadHead(const RequestHead& request, UploadHead::Kind kind,
                          QByteArrayView prefix) {
    UploadHead head;
    head.kind = kind;
    if (kind == UploadHead::Kind::Put) {
        if (!request.rawPath.startsWith(prefix))
            return head;
        const std::optional<QString> name =
            PercentDecodedUtf8(QByteArrayView(request.rawPath).sliced(prefix.size()));
        if (!name)
            return head;
        head.name = *name;
    }
    const BodyLength length = ReadBodyLength(request);
    head.length = length.length;
    if (length.status != UploadHead::Status::Ok) {
        head.status = length.status;
        return head;
    }
    if (kind == UploadHead::Kind::Post) {
        head.boundary = multipartBoundary(request.header("Content-Type"));
        if (head.boundary.isEmpty())
            return head;
    }
    head.expectsContinue = request.header("Expect").toLower() == QByteArrayLiteral("100-continue");
    head.status = UploadHead::Status::Ok;
    return head;
}
