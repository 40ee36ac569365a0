#include "SearchText.h"

#include "EntryLines.h"

bool SearchText::matches(const QByteArray& entryLine) const {
    // Names are UTF-8; capitals of the decoded text keep non-ASCII letters comparable.
    return QString::fromUtf8(entryLine).toUpper().contains(capitals_);
}

std::optional<QByteArray> ResultLine(const QString& address, const QByteArray& entryLine) {
    const std::optional<QString> name = ExtractFileName(entryLine);
    if (!name || name->isEmpty())
        return std::nullopt;
    return FilesEntryLine(address, *name);
}
