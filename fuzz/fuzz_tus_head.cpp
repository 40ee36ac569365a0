// Resumable uploads: any bytes as a request head, its tus headers read; any bytes as metadata.
#include "FuzzSupport.h"
#include "TusHead.h"

#include <cstddef>
#include <cstdint>

namespace {
void checkHead(const QByteArray& input) {
    const RequestHead request = ParseRequestHead(input, 16384);
    if (request.status != RequestHead::Status::Complete)
        return;
    TusVersionAccepted(request);
    // An id is what an address names after /tus/, 32 hexadecimal digits: never a path.
    if (const std::optional<QByteArray> id = TusUploadId(request.rawPath)) {
        FUZZ_CHECK(id->size() == Tus::IdLength);
        FUZZ_CHECK(!id->contains('/') && !id->contains('.') && !id->contains('%'));
    }
    if (const std::optional<qint64> offset = TusByteCount(request.header("Upload-Offset")))
        FUZZ_CHECK(*offset >= 0 &&
                   QByteArray::number(*offset).size() <= request.header("Upload-Offset").size());
    const UploadChecksum checksum = ParseUploadChecksum(request);
    if (checksum.status == UploadChecksum::Status::Ok)
        FUZZ_CHECK(checksum.digest.size() == QCryptographicHash::hashLength(checksum.algorithm));
    IsUploadPieceType(request.header("Content-Type"));
}

// Metadata that is read gives back pairs that encode to text read the same way again.
void checkMetadata(const QByteArray& input) {
    const auto pairs = ParseUploadMetadata(input);
    if (!pairs)
        return;
    QByteArrayList items;
    for (auto it = pairs->begin(); it != pairs->end(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty() && !it.key().contains(' ') && !it.key().contains(','));
        items.append(it.key() + ' ' + it.value().toBase64());
    }
    const auto again = ParseUploadMetadata(items.join(','));
    FUZZ_CHECK(again && *again == *pairs);
    if (const std::optional<QByteArray> name = UploadFileName(*pairs))
        FUZZ_CHECK(!name->isEmpty());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkHead(input);
    checkMetadata(input);
    return 0;
}
