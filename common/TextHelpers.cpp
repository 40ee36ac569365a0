#include "TextHelpers.h"

QByteArray ReplaceText(const QByteArray& text, const QByteArray& search,
                       const QByteArray& replacement) {
    if (search == replacement || search.isEmpty())
        return text;
    QByteArray result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from);
        if (at < 0) {
            result.append(text.constData() + from, text.size() - from);
            return result;
        }
        result.append(text.constData() + from, at - from);
        result.append(replacement);
        from = at + search.size();
    }
}
