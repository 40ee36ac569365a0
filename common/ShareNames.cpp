#include "ShareNames.h"

#include <QList>
#include <QStringDecoder>

namespace {
bool refusedCharacter(char32_t c) {
    switch (c) {
    case U'/':
    case U'\\':
    case U'<':
    case U'>':
    case U'"':
    case U'|':
    case U'\uFFFD':
        return true;
    default:
        break;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}
} // namespace

bool IsShareName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    // Whole code points, so format characters beyond U+FFFF are seen too; an unpaired surrogate
    // comes out as U+FFFD.
    for (const uint c : name.toUcs4()) {
        if (refusedCharacter(c))
            return false;
    }
    return true;
}

bool IsUploadableName(const QString& name) {
    if (!IsShareName(name) || name.contains(QLatin1String("..")))
        return false;
    if (name.front().isSpace() || name.back().isSpace() || name.back() == QLatin1Char('.'))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char(':') || c == QLatin1Char('?') || c == QLatin1Char('*'))
            return false;
    }
    return true;
}

bool IsPageName(const QString& name) {
    return name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

QString ReceivedName(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

std::optional<QString> ReceivedNameFromUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString name = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return ReceivedName(name);
}
