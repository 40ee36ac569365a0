#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program's own texts (its char literals) and the byte texts it keeps (logs, lists) as a
// QString: Latin-1, one byte one character, so that any bytes show and convert back unchanged.
inline QString Latin1Text(QByteArrayView bytes) {
    return QString::fromLatin1(bytes);
}

// Every occurrence of search (not empty) replaced; occurrences do not overlap and replaced
// text is not searched again.
QByteArray ReplaceText(const QByteArray& text, const QByteArray& search,
                       const QByteArray& replacement);
