// The data-file loaders: the line reader of the data files, banlist.dat and filetypes.dat, each
// read from a file that holds the input. The first byte can move the rest next to the reader's
// 64 KiB buffer edge, so a CR LF split across two reads is reached.
#include "BanList.h"
#include "DataFile.h"
#include "FileTypes.h"
#include "FuzzSupport.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {
constexpr qsizetype ReaderBuffer = 64 * 1024;

// Lines as the file format defines them: a line ends at CR or CR LF, a line feed alone does
// not end one, a last line without an end still counts.
QList<QByteArray> referenceLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype cr = text.indexOf('\r', from);
        if (cr < 0) {
            lines.append(text.mid(from));
            break;
        }
        lines.append(text.mid(from, cr - from));
        from = cr + 1;
        if (from < text.size() && text.at(from) == '\n')
            ++from;
    }
    return lines;
}

void checkLineReader(const QString& path, const QList<QByteArray>& expected) {
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    FUZZ_CHECK(file);
    QList<QByteArray> lines;
    QByteArray line;
    while (file->readLine(line))
        lines.append(line);
    FUZZ_CHECK(lines == expected);
    FUZZ_CHECK(file->atEnd());

    std::unique_ptr<DataFile> again = OpenDataFile(path, FileOpenMode::ReadLines);
    FUZZ_CHECK(again);
    QByteArray all;
    for (const QByteArray& l : expected)
        all += l + "\r\n";
    FUZZ_CHECK(again->readAllLines() == all);
}

void checkBanList(const QString& path, const QList<QByteArray>& expected) {
    const QStringList list = BanList::load(path);
    FUZZ_CHECK(list.size() == expected.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        FUZZ_CHECK(list.at(i) == QString::fromLatin1(expected.at(i)));
}

QList<FileTypes::Row> namedRows(const FileTypes& types) {
    QList<FileTypes::Row> rows;
    for (int number = 1; number <= FileTypes::RowCount; ++number) {
        if (!types.row(number).extension.isEmpty())
            rows.append(types.row(number));
    }
    return rows;
}

bool sameRows(const QList<FileTypes::Row>& a, const QList<FileTypes::Row>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).extension != b.at(i).extension || a.at(i).flag != b.at(i).flag)
            return false;
    }
    return true;
}

// Loading takes one row per non-empty line and fails past 100 of them; free rows are shown;
// what is saved loads back to the same types in the same order.
void checkFileTypes(const QString& path, const QList<QByteArray>& expected) {
    qsizetype nonEmpty = 0;
    for (const QByteArray& line : expected)
        nonEmpty += line.isEmpty() ? 0 : 1;
    FileTypes types;
    try {
        types.load(path);
    } catch (const std::runtime_error&) {
        FUZZ_CHECK(nonEmpty > FileTypes::RowCount);
        return;
    }
    FUZZ_CHECK(nonEmpty <= FileTypes::RowCount);
    for (int number = 1; number <= FileTypes::RowCount; ++number) {
        if (types.row(number).extension.isEmpty())
            FUZZ_CHECK(types.row(number).flag == FileTypes::Shown);
    }

    const QString copy = path + QStringLiteral(".saved");
    types.save(copy);
    FileTypes reloaded;
    reloaded.load(copy);
    FUZZ_CHECK(sameRows(namedRows(types), namedRows(reloaded)));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // High bit of the first byte: lines of 1 KiB in front (64 of them, few enough for the file
    // types), so the input starts up to 127 bytes before the reader's buffer edge.
    if (data[0] & 0x80) {
        const qsizetype pad = ReaderBuffer - (data[0] & 0x7F);
        const QByteArray line = QByteArray(1022, 'x') + "\r\n";
        text.prepend(line.repeated(pad / line.size()) + QByteArray(pad % line.size(), 'y'));
    }

    const QString path = fuzzScratch() + QStringLiteral("/data.dat");
    writeFileBytes(path, text);
    const QList<QByteArray> expected = referenceLines(text);
    checkLineReader(path, expected);
    checkBanList(path, expected);
    checkFileTypes(path, expected);
    return 0;
}
