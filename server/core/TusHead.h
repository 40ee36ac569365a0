#pragma once

#include "http/RequestHead.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QHash>

#include <optional>

// What the resumable-upload protocol's request headers say, read from a parsed head. Pure: no
// file, no state, so every reader here can be fed any bytes.
//
//   if (!TusVersionAccepted(head)) answer(412);
//   const std::optional<QByteArray> id = TusUploadId(head.rawPath);
//   const auto metadata = ParseUploadMetadata(head.header("Upload-Metadata"));

namespace Tus {
inline constexpr char Version[] = "1.0.0";
inline constexpr char Path[] = "/tus/";
inline constexpr char Extensions[] =
    "creation,creation-with-upload,termination,expiration,checksum";
inline constexpr char ChecksumAlgorithms[] = "sha1,sha256,md5";
inline constexpr char PieceType[] = "application/offset+octet-stream";
// An upload's name: 32 hexadecimal digits from the system's random source.
inline constexpr int IdLength = 32;
} // namespace Tus

// True when the request says it speaks this version of the protocol, once.
bool TusVersionAccepted(const RequestHead& head);

// The upload an address names: "/tus/" and an upload's id; nothing for any other path.
std::optional<QByteArray> TusUploadId(QByteArrayView rawPath);

// A header's value as a count of bytes: digits only, no sign, no blanks, at most 18 digits.
std::optional<qint64> TusByteCount(QByteArrayView value);

// "key base64,key2 base64,key3": pairs separated by commas, the value optional. Nothing when
// a key is empty, repeated or holds a blank, or a value is not strict base64.
std::optional<QHash<QByteArray, QByteArray>> ParseUploadMetadata(QByteArrayView value);

// The name metadata gives the file: "filename", else "name"; nothing when neither is there.
std::optional<QByteArray> UploadFileName(const QHash<QByteArray, QByteArray>& metadata);

// "Upload-Checksum: sha1 <base64 of the digest>".
struct UploadChecksum {
    enum class Status { None, Unsupported, Bad, Ok };
    Status status = Status::None;
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha1;
    QByteArray digest; // raw bytes, as long as the algorithm's
};
UploadChecksum ParseUploadChecksum(const RequestHead& head);

// True when the request's Content-Type is the protocol's type for a piece of an upload.
bool IsUploadPieceType(QByteArrayView contentType);
