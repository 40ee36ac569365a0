#include "EntryLines.h"

#include <QList>

namespace {
QByteArray entryLine(const QByteArray& link, const QByteArray& text) {
    return EntryLineMarker + link + '>' + text + "</a></p>";
}

// The name without control and format characters (NUL, CR, LF, the right-to-left override...):
// no server offers such a name, and shown as it came it would break the line it stands in.
QString withoutControls(const QString& name) {
    QString kept;
    kept.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

// The text up to, not including, the first '>'; nothing when there is none.
std::optional<QByteArray> upToTagEnd(const QByteArray& text) {
    const qsizetype end = text.indexOf('>');
    if (end < 0)
        return std::nullopt;
    return text.left(end);
}
} // namespace

QByteArray PercentEncodedName(const QString& name) {
    // Qt leaves exactly the unreserved characters of a URL as they are and writes upper-case hex.
    return name.toUtf8().toPercentEncoding();
}

QByteArray HtmlEscaped(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool IsAnchorLine(const QByteArray& line) {
    return line.startsWith(AnchorLineStart);
}

QByteArray FilesEntryLine(const QString& address, const QString& fileName) {
    const QByteArray server = "http://" + address.toUtf8() + '/';
    return entryLine(server + PercentEncodedName(fileName), server + HtmlEscaped(fileName));
}

QByteArray ListEntryLine(const QString& address) {
    const QByteArray server = "http://" + address.toUtf8();
    return entryLine(server, server);
}

bool IsFilesEntryLine(const QByteArray& line) {
    return line.contains(EntryLineMarker);
}

bool IsListEntryLine(const QByteArray& line) {
    return line.toLower().contains(QByteArray(EntryLineMarker).toLower());
}

std::optional<QString> ExtractFileName(const QByteArray& line) {
    // Positions as the rule counts them: from 1, 0 when absent.
    const qsizetype p = line.indexOf("//") + 1;
    QByteArray rest = line.mid(p + 1);
    const qsizetype q = rest.indexOf('/') + 1;
    rest = rest.mid(q);
    const std::optional<QByteArray> name = upToTagEnd(rest);
    if (!name)
        return std::nullopt;
    return withoutControls(QString::fromUtf8(QByteArray::fromPercentEncoding(*name)));
}

std::optional<QString> ExtractServerAddress(const QByteArray& line) {
    const qsizetype p = line.indexOf('/') + 1;
    const std::optional<QByteArray> address = upToTagEnd(line.mid(p + 1));
    if (!address)
        return std::nullopt;
    return QString::fromUtf8(*address);
}
