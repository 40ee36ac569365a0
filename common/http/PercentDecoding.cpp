#include "PercentDecoding.h"

#include <QByteArray>
#include <QStringDecoder>

std::optional<QString> PercentDecodedUtf8(QByteArrayView encoded) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}
