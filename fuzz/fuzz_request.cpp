// Request parsing: any bytes a browser could send, as one received chunk.
#include "FuzzSupport.h"
#include "ShareNames.h"
#include "core/RequestParsing.h"

#include <QStringDecoder>
#include <QUrl>

#include <cstddef>
#include <cstdint>

namespace {
// The download types, as the request line spells them (compared in ASCII upper case).
bool hasAsciiDownloadExtension(const QByteArray& utf8Name) {
    static const char* const extensions[] = {".AVI", ".ASF", ".MPG", ".MOV", ".ACE",
                                             ".ZIP", ".RAR", ".LST", ".CAB", ".EXE",
                                             ".WAV", ".MP3", ".GIF", ".DLL", ".JPG"};
    const QByteArray upper = utf8Name.toUpper();
    for (const char* extension : extensions) {
        if (upper.contains(extension))
            return true;
    }
    return false;
}

// A name found in a request is one the share folder's name rule accepts (so no folder part and
// no control or format character): only such names can be offered.
void checkFoundName(const QString& name) {
    FUZZ_CHECK(IsShareName(name));
    FUZZ_CHECK(!name.contains(QLatin1Char('/')));
    for (const QChar c : name)
        FUZZ_CHECK(c.category() != QChar::Other_Control);
}

void checkParsing(const QByteArray& request) {
    const std::optional<QString> page = GetRequestedPage(request);
    const std::optional<QString> file = GetRequestedFile(request);
    // Both read the same path: when the download cannot be parsed, neither can the page.
    if (!file)
        FUZZ_CHECK(!page);
    if (page && !page->isEmpty()) {
        checkFoundName(*page);
        FUZZ_CHECK(*page == QLatin1String("index.htm") || page->contains(QLatin1String(".htm")));
    }
    if (file && !file->isEmpty()) {
        checkFoundName(*file);
        FUZZ_CHECK(HasDownloadExtension(*file));
    }
}

// A name a browser asks for, percent-encoded as it does, comes back unchanged when the name
// rule accepts it, and is refused otherwise.
void checkNameRoundTrip(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8(bytes);
    if (utf8.hasError() || name.isEmpty())
        return;
    const QByteArray request =
        "GET /" + QUrl::toPercentEncoding(name) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const bool offered = IsShareName(name);
    const std::optional<QString> page = GetRequestedPage(request);
    FUZZ_CHECK(page.has_value());
    if (offered && name.contains(QLatin1String(".htm")))
        FUZZ_CHECK(*page == name);
    else
        FUZZ_CHECK(page->isEmpty());
    const std::optional<QString> file = GetRequestedFile(request);
    FUZZ_CHECK(file.has_value());
    if (offered && hasAsciiDownloadExtension(name.toUtf8()))
        FUZZ_CHECK(*file == name);
    else
        FUZZ_CHECK(file->isEmpty());
}

void checkPageResponse(const QByteArray& body) {
    const QByteArray response = BuildPageResponse(body);
    const QByteArray head = "HTTP/1.1 200\r\nContent-Length: ";
    FUZZ_CHECK(response.startsWith(head));
    const qsizetype end = response.indexOf("\r\n\r\n", head.size());
    FUZZ_CHECK(end > head.size());
    bool ok = false;
    const qint64 length = response.mid(head.size(), end - head.size()).toLongLong(&ok);
    FUZZ_CHECK(ok && length == body.size());
    FUZZ_CHECK(response.size() == end + 4 + body.size());
    FUZZ_CHECK(response.endsWith(body));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    checkParsing(input);
    checkNameRoundTrip(input);
    checkPageResponse(input);
    return 0;
}
