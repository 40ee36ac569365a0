#include "RequestHead.h"

#include "PercentDecoding.h"

#include <algorithm>
#include <optional>

namespace {
using Status = RequestHead::Status;

constexpr qsizetype kMaxLeadingBytes = 4;

bool isTokenChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A target holds visible characters; blanks inside it are tolerated (older clients send them
// unescaped), other control characters are not.
bool isTargetText(QByteArrayView text) {
    return !text.isEmpty() && std::none_of(text.begin(), text.end(),
                                           [](char c) { return (c >= 0 && c < ' ') || c == 0x7f; });
}

// A field value may hold anything but a line end or a NUL: a CR inside a line could let two
// readers disagree on where the line ends.
bool isFieldValue(QByteArrayView text) {
    return !text.contains('\r') && !text.contains('\0');
}

QByteArrayView trimmedBlanks(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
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

// The path and query of an origin-form target, or of an absolute-form one ("http://host/path").
std::optional<QByteArray> originPart(const QByteArray& target) {
    if (target.startsWith('/'))
        return target;
    const QByteArray lower = target.left(8).toLower();
    if (!lower.startsWith("http://") && !lower.startsWith("https://"))
        return std::nullopt;
    const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
    return slash < 0 ? QByteArray("/") : target.mid(slash);
}

// Method, target and version; false when the line is not a request line.
bool readRequestLine(RequestHead& head) {
    const QByteArray& line = head.requestLine;
    const qsizetype firstBlank = line.indexOf(' ');
    const qsizetype lastBlank = line.lastIndexOf(' ');
    if (firstBlank <= 0 || lastBlank <= firstBlank)
        return false;
    const QByteArrayView method = QByteArrayView(line).first(firstBlank);
    const QByteArrayView version = QByteArrayView(line).sliced(lastBlank + 1);
    const QByteArrayView target =
        trimmedBlanks(QByteArrayView(line).sliced(firstBlank, lastBlank - firstBlank));
    if (!isToken(method) || !isTargetText(target))
        return false;
    if (version.size() != 8 || !version.startsWith("HTTP/1.") || version[7] < '0' ||
        version[7] > '9')
        return false;
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    head.version = version.toByteArray();
    if (head.target == "*") // the server as a whole, for OPTIONS only
        return head.method == "OPTIONS";
    std::optional<QByteArray> origin = originPart(head.target);
    if (!origin)
        return false;
    const qsizetype fragment = origin->indexOf('#');
    if (fragment >= 0)
        origin->truncate(fragment);
    const qsizetype question = origin->indexOf('?');
    head.rawPath = question < 0 ? *origin : origin->left(question);
    if (question >= 0)
        head.query = origin->mid(question + 1);
    return true;
}

bool readFields(RequestHead& head, const QList<QByteArray>& lines) {
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
            return false;
        const QByteArrayView value = trimmedBlanks(QByteArrayView(line).sliced(colon + 1));
        if (!isFieldValue(value))
            return false;
        head.headers.append({line.left(colon), value.toByteArray()});
    }
    return true;
}
} // namespace

QByteArray RequestHead::header(QByteArrayView name) const {
    for (const auto& [fieldName, value] : headers) {
        if (QByteArrayView(fieldName).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

int RequestHead::headerCount(QByteArrayView name) const {
    return int(std::count_if(headers.begin(), headers.end(), [name](const auto& field) {
        return QByteArrayView(field.first).compare(name, Qt::CaseInsensitive) == 0;
    }));
}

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
    head.text = received.left(end);
    QList<QByteArray> lines = received.mid(start, end - start).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    head.requestLine = lines.constFirst();
    if (!readRequestLine(head) || !readFields(head, lines)) {
        head.status = Status::Malformed;
        return head;
    }
    head.path = PercentDecodedUtf8(head.rawPath).value_or(QString());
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
    RequestHead head = ParseRequestHead(received_, maxHeadBytes_);
    headSize_ = head.status == Status::Complete ? head.text.size() : 0;
    return head;
}

QByteArray RequestHeadReader::firstLine() const {
    return received_.left(received_.indexOf('\n')).trimmed();
}

QByteArray RequestHeadReader::takeRest() {
    QByteArray rest = received_.mid(headSize_);
    clear();
    return rest;
}
