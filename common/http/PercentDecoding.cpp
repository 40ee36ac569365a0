#include "PercentDecoding.h"

#include <QByteArray>
#include <QStringDecoder>

std::optional<QString> PercentDecodedUtf8(QByteArrayView encoded) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toByteArray());
    // A byte-order mark at the start stays: dropped, it would make two names one.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}
