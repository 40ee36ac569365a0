#include "RequestParsing.h"

#include "ShareNames.h"

#include <QStringDecoder>

namespace {
QByteArray trimBlanks(QByteArray text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == ' ')
        ++from;
    while (to > from && text.at(to - 1) == ' ')
        --to;
    return text.mid(from, to - from);
}

// Position of the marker (0-based), or -1.
qsizetype markerAt(const QByteArray& request) {
    return request.indexOf(" HTTP/");
}

// The trimmed text between the first "/" and the marker; nothing when the request cannot be
// parsed.
std::optional<QByteArray> rawPath(const QByteArray& request) {
    // Positions counted from 1, 0 when absent, as the rule is stated.
    const qsizetype a = markerAt(request) + 1;
    const qsizetype b = request.indexOf('/') + 1;
    if (a < b)
        return std::nullopt;
    return trimBlanks(request.mid(b, a - b));
}

// The name a path stands for: query dropped, escapes decoded; empty when it cannot name a
// file of the share folder.
QString decodedName(const QByteArray& path) {
    QByteArray bytes = path;
    const qsizetype query = bytes.indexOf('?');
    if (query >= 0)
        bytes.truncate(query);
    bytes = QByteArray::fromPercentEncoding(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString name = utf8(bytes);
    if (utf8.hasError() || !IsShareName(name))
        return {};
    return name;
}
} // namespace

std::optional<QString> GetRequestedPage(const QByteArray& request) {
    const std::optional<QByteArray> path = rawPath(request);
    if (!path)
        return std::nullopt;
    if (path->isEmpty() || path->startsWith('?'))
        return QStringLiteral("index.htm");
    const QString name = decodedName(*path);
    if (name.contains(QLatin1String(".htm")))
        return name;
    return QString();
}

std::optional<QString> GetRequestedFile(const QByteArray& request) {
    const std::optional<QByteArray> path = rawPath(request);
    if (!path)
        return std::nullopt;
    if (path->isEmpty() || path->startsWith('?'))
        return QString();
    return decodedName(*path);
}

bool IsHeadRequest(const QByteArray& request) {
    return request.startsWith("HEAD ");
}

bool IsHomePageVisit(const QByteArray& request) {
    constexpr QByteArrayView rootGet("GET / HTTP/");
    return request.size() >= rootGet.size() &&
           QByteArrayView(request).first(rootGet.size()).compare(rootGet, Qt::CaseInsensitive) == 0;
}

QByteArray RequestHeader(const QByteArray& request, QByteArrayView name) {
    qsizetype at = request.indexOf('\n');
    while (at >= 0 && at + 1 < request.size()) {
        const qsizetype end = request.indexOf('\n', at + 1);
        QByteArrayView line =
            QByteArrayView(request).sliced(at + 1, (end < 0 ? request.size() : end) - at - 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon == name.size() && line.first(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(colon + 1).trimmed().toByteArray();
        at = end;
    }
    return {};
}
