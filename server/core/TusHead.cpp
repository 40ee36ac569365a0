#include "TusHead.h"

#include <QList>

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '+' || c == '/';
}

// Base64 with its padding, as the protocol's clients send it; nothing for anything else.
std::optional<QByteArray> strictBase64(QByteArrayView text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text.at(text.size() - 1 - padding) == '=')
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Char(text.at(i)))
            return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}
} // namespace

bool TusVersionAccepted(const RequestHead& head) {
    return head.headerCount("Tus-Resumable") == 1 && head.header("Tus-Resumable") == Tus::Version;
}

std::optional<QByteArray> TusUploadId(QByteArrayView rawPath) {
    const QByteArrayView prefix(Tus::Path);
    if (!rawPath.startsWith(prefix) || rawPath.size() != prefix.size() + Tus::IdLength)
        return std::nullopt;
    const QByteArrayView id = rawPath.sliced(prefix.size());
    for (const char c : id) {
        if (!isHexDigit(c))
            return std::nullopt;
    }
    return id.toByteArray();
}

std::optional<qint64> TusByteCount(QByteArrayView value) {
    if (value.isEmpty() || value.size() > 18)
        return std::nullopt;
    qint64 count = 0;
    for (const char c : value) {
        if (!isDigit(c))
            return std::nullopt;
        count = count * 10 + (c - '0');
    }
    return count;
}

std::optional<QHash<QByteArray, QByteArray>> ParseUploadMetadata(QByteArrayView value) {
    QHash<QByteArray, QByteArray> pairs;
    if (value.trimmed().isEmpty())
        return pairs;
    for (const QByteArray& item : value.toByteArray().split(',')) {
        const QByteArray pair = item.trimmed();
        const qsizetype blank = pair.indexOf(' ');
        const QByteArray key = blank < 0 ? pair : pair.left(blank);
        if (key.isEmpty() || key.contains('\t') || pairs.contains(key))
            return std::nullopt;
        QByteArray decoded;
        if (blank >= 0) {
            const std::optional<QByteArray> bytes = strictBase64(pair.mid(blank + 1));
            if (!bytes)
                return std::nullopt;
            decoded = *bytes;
        }
        pairs.insert(key, decoded);
    }
    return pairs;
}

std::optional<QByteArray> UploadFileName(const QHash<QByteArray, QByteArray>& metadata) {
    for (const char* key : {"filename", "name"}) {
        const auto it = metadata.find(key);
        if (it != metadata.end() && !it->isEmpty())
            return *it;
    }
    return std::nullopt;
}

UploadChecksum ParseUploadChecksum(const RequestHead& head) {
    UploadChecksum checksum;
    const int count = head.headerCount("Upload-Checksum");
    if (count == 0)
        return checksum;
    checksum.status = UploadChecksum::Status::Bad;
    const QByteArray value = head.header("Upload-Checksum");
    const qsizetype blank = value.indexOf(' ');
    if (count != 1 || blank <= 0)
        return checksum;
    const QByteArray name = value.left(blank).toLower();
    if (name == "sha1")
        checksum.algorithm = QCryptographicHash::Sha1;
    else if (name == "sha256")
        checksum.algorithm = QCryptographicHash::Sha256;
    else if (name == "md5")
        checksum.algorithm = QCryptographicHash::Md5;
    else {
        checksum.status = UploadChecksum::Status::Unsupported;
        return checksum;
    }
    const std::optional<QByteArray> digest = strictBase64(value.mid(blank + 1));
    if (!digest || digest->size() != QCryptographicHash::hashLength(checksum.algorithm))
        return checksum;
    checksum.digest = *digest;
    checksum.status = UploadChecksum::Status::Ok;
    return checksum;
}

bool IsUploadPieceType(QByteArrayView contentType) {
    // Parameters (such as a charset a library adds) do not change the type.
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArrayView type =
        (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed();
    return type.compare(QByteArrayView(Tus::PieceType), Qt::CaseInsensitive) == 0;
}
