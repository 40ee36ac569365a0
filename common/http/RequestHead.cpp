#include "RequestHead.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {
using Status = RequestHead::Status;

constexpr qsizetype kMaxLeadingBytes = 4;

bool isTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArray("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isVisible(const QByteArray& text) {
    for (const char c : text) {
        if (c <= ' ' || c == 0x7f)
            return false;
    }
    return true;
}

// Where the head ends (the position after the empty line), -1 when it has not arrived. Lines
// may end in CR LF or in a bare LF.
qsizetype headEnd(const QByteArray& text, qsizetype from) {
    for (qsizetype at = text.indexOf('\n', from); at >= 0; at = text.indexOf('\n', at + 1)) {
        const qsizetype next = at + 1;
        if (next < text.size() && text[next] == '\n')
            return next + 1;
        if (next + 1 < text.size() && text[next] == '\r' && text[next + 1] == '\n')
            return next + 2;
    }
    return -1;
}

// The path of an origin-form target, or of an absolute-form one ("http://host/path").
std::optional<QByteArray> pathPart(const QByteArray& target) {
    if (target.startsWith('/'))
        return target;
    const QByteArray lower = target.toLower();
    if (!lower.startsWith("http://") && !lower.startsWith("https://"))
        return std::nullopt;
    const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
    return slash < 0 ? QByteArray("/") : target.mid(slash);
}
} // namespace

RequestHead ParseRequestHead(const QByteArray& received, qsizetype maxHeadBytes) {
    RequestHead head;
    qsizetype start = 0;
    while (start < received.size() && (received[start] == '\r' || received[start] == '\n'))
        ++start;
    if (start > kMaxLeadingBytes) {
        head.status = Status::Malformed;
        return head;
    }
    const qsizetype end = headEnd(received, start);
    if (end < 0 || end > maxHeadBytes) {
        head.status = received.size() > maxHeadBytes ? Status::TooLarge : Status::Incomplete;
        return head;
    }
    QList<QByteArray> lines = received.mid(start, end - start).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    head.requestLine = lines.constFirst();
    head.status = Status::Malformed;

    const QList<QByteArray> parts = head.requestLine.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !isVisible(parts[1]))
        return head;
    const QByteArray& version = parts[2];
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' ||
        version[7] > '9')
        return head;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0 || !isToken(lines[i].left(colon)))
            return head;
    }
    std::optional<QByteArray> target = pathPart(parts[1]);
    if (!target)
        return head;
    const qsizetype fragment = target->indexOf('#');
    if (fragment >= 0)
        target->truncate(fragment);
    const qsizetype question = target->indexOf('?');
    head.path = QString::fromUtf8(
        QByteArray::fromPercentEncoding(target->left(question < 0 ? target->size() : question)));
    if (question >= 0)
        head.query = target->mid(question + 1);
    head.method = parts[0];
    head.status = Status::Complete;
    return head;
}

RequestHead RequestHeadReader::feed(QByteArrayView chunk) {
    const qsizetype from = std::max<qsizetype>(0, received_.size() - 2);
    received_ += chunk;
    // The first bytes decide whether too many empty lines come first; after them only a new
    // line end or the limit can change the verdict.
    if (from > kMaxLeadingBytes && received_.size() <= maxHeadBytes_ &&
        received_.indexOf("\n\n", from) < 0 && received_.indexOf("\n\r\n", from) < 0)
        return {};
    return ParseRequestHead(received_, maxHeadBytes_);
}

QByteArray RequestHeadReader::firstLine() const {
    return received_.left(received_.indexOf('\n')).trimmed();
}
