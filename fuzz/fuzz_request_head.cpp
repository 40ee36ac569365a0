// The request head reader of both servers: any bytes a client could send, split into pieces as a
// connection might deliver them. The verdict never depends on how the bytes were split, a head
// is only read whole and within its limit, and what a complete head yields is well formed.
#include "FuzzSupport.h"
#include "http/RequestHead.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
// Small enough that the fuzzer reaches it often.
constexpr qsizetype kMaxHeadBytes = 512;

bool sameHead(const RequestHead& a, const RequestHead& b) {
    return a.status == b.status && a.text == b.text && a.requestLine == b.requestLine &&
           a.method == b.method && a.target == b.target && a.path == b.path && a.query == b.query &&
           a.headers == b.headers;
}

// Feeds the pieces until the reader decides, as a connection does.
RequestHead readInPieces(const QByteArray& bytes, const std::vector<size_t>& cuts) {
    RequestHeadReader reader(kMaxHeadBytes);
    RequestHead head;
    qsizetype from = 0;
    for (size_t cut : cuts) {
        const qsizetype to = std::min<qsizetype>(bytes.size(), from + qsizetype(cut));
        head = reader.feed(QByteArrayView(bytes).sliced(from, to - from));
        from = to;
        if (head.status != RequestHead::Status::Incomplete)
            return head;
    }
    if (from < bytes.size())
        head = reader.feed(QByteArrayView(bytes).sliced(from));
    return head;
}

void checkCompleteHead(const RequestHead& head) {
    FUZZ_CHECK(!head.method.isEmpty());
    FUZZ_CHECK(!head.method.contains(' '));
    FUZZ_CHECK(!head.requestLine.contains('\n') && !head.requestLine.contains('\r'));
    FUZZ_CHECK(head.requestLine.size() <= kMaxHeadBytes);
    FUZZ_CHECK(head.requestLine.startsWith(QByteArray(head.method + ' ')));
    FUZZ_CHECK(head.rawPath.startsWith('/') || (head.target == "*" && head.method == "OPTIONS"));
    FUZZ_CHECK(head.path.isEmpty() || head.path.startsWith(QLatin1Char('/')));
    FUZZ_CHECK(!head.query.contains('#') && !head.rawPath.contains('?'));
    FUZZ_CHECK(head.version.startsWith("HTTP/1."));
    // Field names are tokens and values carry no line end, so no field can hide another.
    for (const auto& [name, value] : head.headers) {
        FUZZ_CHECK(!name.isEmpty() && !name.contains(' ') && !name.contains(':'));
        FUZZ_CHECK(!value.contains('\r') && !value.contains('\n'));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<size_t> cuts;
    const size_t pieces = provider.ConsumeIntegralInRange<size_t>(0, 8);
    for (size_t i = 0; i < pieces; ++i)
        cuts.push_back(provider.ConsumeIntegralInRange<size_t>(1, 64));
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    RequestHeadReader whole(kMaxHeadBytes);
    const RequestHead atOnce = whole.feed(bytes);
    const RequestHead inPieces = readInPieces(bytes, cuts);
    FUZZ_CHECK(sameHead(atOnce, inPieces));
    // Once the reader decides, it decides as the parser does on everything received.
    if (atOnce.status != RequestHead::Status::Incomplete)
        FUZZ_CHECK(sameHead(atOnce, ParseRequestHead(bytes, kMaxHeadBytes)));
    if (atOnce.status == RequestHead::Status::TooLarge)
        FUZZ_CHECK(bytes.size() > kMaxHeadBytes);
    if (atOnce.status == RequestHead::Status::Complete)
        checkCompleteHead(atOnce);
    return 0;
}
