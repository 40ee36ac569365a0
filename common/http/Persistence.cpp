#include "Persistence.h"

#include <QList>

namespace {
constexpr QByteArrayView closing = "Connection: close\r\n\r\n";
constexpr QByteArrayView staying = "Connection: keep-alive\r\n\r\n";

// The tokens of every Connection field, in lower case.
QList<QByteArray> connectionTokens(const RequestHead& head) {
    QList<QByteArray> tokens;
    for (const auto& [name, value] : head.headers) {
        if (QByteArrayView(name).compare("Connection", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& token : value.split(','))
            tokens.append(token.trimmed().toLower());
    }
    return tokens;
}
} // namespace

bool WantsPersistentConnection(const RequestHead& head) {
    if (head.headerCount("Host") != 1)
        return false;
    const QList<QByteArray> tokens = connectionTokens(head);
    if (tokens.contains("close"))
        return false;
    if (head.version == "HTTP/1.1")
        return true;
    return head.version == "HTTP/1.0" && tokens.contains("keep-alive");
}

bool AsksToClose(const RequestHead& head) {
    const QList<QByteArray> tokens = connectionTokens(head);
    return tokens.contains("close") ||
           (head.version == "HTTP/1.0" && !tokens.contains("keep-alive"));
}

bool HasRequestBody(const RequestHead& head) {
    if (head.headerCount("Transfer-Encoding") > 0)
        return true;
    const QByteArray length = head.header("Content-Length");
    return head.headerCount("Content-Length") > 1 || (!length.isEmpty() && length != "0");
}

QByteArray PersistentHead(const QByteArray& closingHead) {
    if (!closingHead.endsWith(closing))
        return closingHead;
    return closingHead.chopped(closing.size()) + staying.toByteArray();
}
