// Entry lines of files.htm and list.htm: every name the share folder's name rule accepts is read
// back unchanged from the line written for it, and no name adds markup to the line. Any other
// line is read without harm, and an address taken from a line stays one plain name.
#include "EntryLines.h"
#include "FuzzSupport.h"
#include "PeerAddress.h"
#include "ShareNames.h"

#include <QStringDecoder>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
// Addresses in the forms a server is known by: plain IPv4, host name, with a port, IPv6.
const char* const addresses[] = {"10.0.0.5", "127.0.0.1:8080", "my-host.example", "[::1]:8080",
                                 "192.168.1.20:80"};

void checkWrittenLine(const QString& address, const QString& name) {
    const QByteArray line = FilesEntryLine(address, name);
    FUZZ_CHECK(IsFilesEntryLine(line));
    FUZZ_CHECK(IsListEntryLine(line));
    const std::optional<QString> read = ExtractFileName(line);
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(*read == name);
    // The four tags of the line and nothing else: <p ...><a href=...>...</a></p>
    FUZZ_CHECK(line.count('<') == 4);
    FUZZ_CHECK(line.count('>') == 4);
    FUZZ_CHECK(!line.contains('"'));
    FUZZ_CHECK(!line.contains('\r') && !line.contains('\n'));
}

void checkListLine(const QString& address) {
    const QByteArray line = ListEntryLine(address);
    FUZZ_CHECK(IsListEntryLine(line));
    const std::optional<QString> read = ExtractServerAddress(line);
    FUZZ_CHECK(read.has_value() && *read == address);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any line a peer's page could hold.
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    if (IsFilesEntryLine(raw))
        (void)ExtractFileName(raw);
    if (IsListEntryLine(raw)) {
        // An address that is taken becomes a file name of the program folder and a host: it
        // stays one name there.
        const std::optional<QString> address = ExtractServerAddress(raw);
        if (address && IsPeerAddress(*address)) {
            FUZZ_CHECK(!address->contains(QLatin1Char('/')) &&
                       !address->contains(QLatin1Char('\\')));
            FUZZ_CHECK(!address->contains(QStringLiteral("..")) &&
                       !address->startsWith(QLatin1Char('.')));
        }
    }

    FuzzedDataProvider input(data, size);
    const QString address = QString::fromLatin1(
        addresses[input.ConsumeIntegralInRange<size_t>(0, std::size(addresses) - 1)]);
    checkListLine(address);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError() && IsShareName(name))
        checkWrittenLine(address, name);
    return 0;
}
