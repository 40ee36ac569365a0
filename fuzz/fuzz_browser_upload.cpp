// Browser uploads: any bytes as a request head, and as a multipart body cut into pieces.
#include "BrowserUploadHead.h"
#include "FuzzSupport.h"
#include "MultipartReader.h"

#include <cstddef>
#include <cstdint>

namespace {
// What the reader reported, as one text; a name is marked so data cannot pass for it.
struct Recording : MultipartReader::Sink {
    QByteArray seen;
    void partBegin(const std::optional<QByteArray>& fileName) override {
        seen += fileName ? "\x01" + *fileName + "\x01" : QByteArray("\x02");
    }
    void partData(QByteArrayView bytes) override { seen += bytes.toByteArray(); }
    void partEnd() override { seen += "\x03"; }
};

void checkHead(const QByteArray& input) {
    const RequestHead request = ParseRequestHead(input, 16384);
    if (request.status != RequestHead::Status::Complete)
        return;
    for (const UploadHead::Kind kind : {UploadHead::Kind::Put, UploadHead::Kind::Post}) {
        const UploadHead head = ReadUploadHead(request, kind);
        if (head.status != UploadHead::Status::Ok)
            continue;
        // A length is one the request stated, once, in digits; a form has its boundary.
        FUZZ_CHECK(head.length >= 0 && request.headerCount("Content-Length") == 1);
        if (kind == UploadHead::Kind::Post)
            FUZZ_CHECK(!head.boundary.isEmpty() && !head.boundary.contains('\n'));
        else
            FUZZ_CHECK(request.rawPath.startsWith(UploadPutPrefix));
    }
}

// However the body is cut, the reader reports the same parts and the same verdict.
void checkPieces(const QByteArray& input) {
    if (input.isEmpty())
        return;
    const qsizetype piece = 1 + static_cast<unsigned char>(input.at(0)) % 64;
    const QByteArray body = input.mid(1);
    MultipartReader whole("XyZ");
    Recording once;
    const bool wholeOk = whole.feed(body, once);
    MultipartReader cut("XyZ");
    Recording inPieces;
    bool cutOk = true;
    for (qsizetype at = 0; at < body.size() && cutOk; at += piece)
        cutOk =
            cut.feed(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)), inPieces);
    FUZZ_CHECK(wholeOk == cutOk);
    FUZZ_CHECK(whole.finished() == cut.finished());
    if (wholeOk)
        FUZZ_CHECK(once.seen == inPieces.seen);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkHead(input);
    checkPieces(input);
    return 0;
}
