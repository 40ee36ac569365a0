#include "BrowserUploadHead.h"

#include <QList>
#include <QStringDecoder>

namespace {
const QByteArray putStart = "PUT /upload/";
const QByteArray postStart = "POST /upload.htm";

// True when the text is, or may still become, one of the two request lines.
bool mayBeUpload(const QByteArray& text) {
    for (const QByteArray& start : {putStart, postStart}) {
        const qsizetype n = std::min(text.size(), start.size());
        if (text.left(n) == start.left(n))
            return true;
    }
    return false;
}

QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name, int* count) {
    QByteArray value;
    *count = 0;
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name) {
            value = line.mid(colon + 1).trimmed();
            ++*count;
        }
    }
    return value;
}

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

bool decodeName(const QByteArray& target, QString* name) {
    QByteArray path = target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    QStringDecoder utf8(QStringDecoder::Utf8);
    *name = utf8(QByteArray::fromPercentEncoding(path));
    return !utf8.hasError();
}
} // namespace

UploadHead ReadUploadHead(const QByteArray& received) {
    UploadHead head;
    if (!mayBeUpload(received))
        return head;
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        head.status = received.size() > UploadHeadLimit ? UploadHead::Status::HeadTooLarge
                                                        : UploadHead::Status::Incomplete;
        return head;
    }
    head.headSize = end + 4;
    const QList<QByteArray> lines = received.left(end).split('\n');
    const QList<QByteArray> words = lines.first().trimmed().split(' ');
    head.status = UploadHead::Status::Bad;
    if (words.size() != 3 || !words[2].startsWith("HTTP/1."))
        return head;
    if (words[0] == "PUT" && words[1].startsWith("/upload/")) {
        head.kind = UploadHead::Kind::Put;
        if (!decodeName(words[1].mid(8), &head.name))
            return head;
    } else if (words[0] == "POST" &&
               (words[1] == "/upload.htm" || words[1].startsWith("/upload.htm?"))) {
        head.kind = UploadHead::Kind::Post;
    } else {
        head.status = UploadHead::Status::NotUpload; // e.g. POST /upload.html
        return head;
    }

    int count = 0;
    const QByteArray encoding = headerValue(lines, "transfer-encoding", &count);
    if (count > 0 && encoding.toLower() != "identity") {
        head.status = UploadHead::Status::NoLength;
        return head;
    }
    const QByteArray length = headerValue(lines, "content-length", &count);
    if (count == 0) {
        head.status = UploadHead::Status::NoLength;
        return head;
    }
    bool ok = false;
    head.length = length.toLongLong(&ok);
    // One length, digits only: two differing lengths could make two readers disagree.
    for (const char c : length)
        ok = ok && c >= '0' && c <= '9';
    if (!ok || count != 1 || head.length < 0)
        return head;
    if (head.kind == UploadHead::Kind::Post) {
        head.boundary = multipartBoundary(headerValue(lines, "content-type", &count));
        if (head.boundary.isEmpty())
            return head;
    }
    head.expectsContinue =
        headerValue(lines, "expect", &count).toLower() == QByteArrayLiteral("100-continue");
    head.status = UploadHead::Status::Ok;
    return head;
}
