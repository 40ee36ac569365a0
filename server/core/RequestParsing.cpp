#include "RequestParsing.h"

#include "ShareNames.h"
#include "http/PercentDecoding.h"

namespace {
// The path's text after its first "/", blanks around it dropped; empty for the root.
QByteArray nameText(const RequestHead& head) {
    return head.rawPath.mid(1).trimmed();
}

QString decodedName(const QByteArray& text) {
    const std::optional<QString> name = PercentDecodedUtf8(text);
    if (!name || !IsShareName(*name))
        return {};
    return *name;
}
} // namespace

QString GetRequestedPage(const RequestHead& head) {
    const QByteArray text = nameText(head);
    if (text.isEmpty())
        return QStringLiteral("index.htm");
    const QString name = decodedName(text);
    if (name.contains(QLatin1String(".htm")))
        return name;
    return {};
}

QString GetRequestedFile(const RequestHead& head) {
    const QByteArray text = nameText(head);
    if (text.isEmpty())
        return {};
    return decodedName(text);
}

bool IsHomePageVisit(const RequestHead& head) {
    return head.method == "GET" && head.rawPath == "/" && !head.target.contains('?');
}
