#include "ByteRange.h"

#include "HttpAnswer.h"

#include <QByteArray>
#include <QList>

#include <limits>
#include <optional>

namespace {
constexpr qint64 huge = std::numeric_limits<qint64>::max();

QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// A run of decimal digits; a number beyond qint64 reads as the largest. Nothing else is one.
std::optional<qint64> digits(QByteArrayView text) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        value = value > (huge - digit) / 10 ? huge : value * 10 + digit;
    }
    return value;
}
} // namespace

ByteRange ParseByteRange(QByteArrayView value, qint64 size) {
    ByteRange whole{ByteRange::Kind::Whole, 0, size - 1};
    value = trimmed(value);
    const qsizetype equals = value.indexOf('=');
    if (size <= 0 || equals < 0 ||
        trimmed(value.first(equals)).toByteArray().toLower() != QByteArrayView("bytes"))
        return whole;
    // One range: a list holding one element, empty elements aside.
    QByteArray single;
    int elements = 0;
    for (const QByteArray& element : value.sliced(equals + 1).toByteArray().split(',')) {
        if (trimmed(element).isEmpty())
            continue;
        ++elements;
        single = trimmed(element).toByteArray();
    }
    if (elements != 1)
        return whole;
    const qsizetype dash = single.indexOf('-');
    if (dash < 0)
        return whole;
    const QByteArrayView before = trimmed(QByteArrayView(single).first(dash));
    const QByteArrayView after = trimmed(QByteArrayView(single).sliced(dash + 1));
    const ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable, 0, -1};
    if (before.isEmpty()) { // the last n bytes
        const std::optional<qint64> n = digits(after);
        if (!n)
            return whole;
        if (*n == 0)
            return unsatisfiable;
        return {ByteRange::Kind::Partial, size - std::min(*n, size), size - 1};
    }
    const std::optional<qint64> first = digits(before);
    const std::optional<qint64> last =
        after.isEmpty() ? std::optional<qint64>(huge) : digits(after);
    if (!first || !last || *last < *first)
        return whole;
    if (*first >= size)
        return unsatisfiable;
    return {ByteRange::Kind::Partial, *first, std::min(*last, size - 1)};
}

bool IfRangeHolds(QByteArrayView value, const QDateTime& lastModified) {
    value = trimmed(value);
    if (value.isEmpty())
        return true;
    const QDateTime date = ParseHttpDate(value);
    return date.isValid() && lastModified.isValid() &&
           date.toSecsSinceEpoch() == lastModified.toSecsSinceEpoch();
}
