#pragma once

#include <QByteArray>

// Every occurrence of search (not empty) replaced; occurrences do not overlap and replaced
// text is not searched again.
QByteArray ReplaceText(const QByteArray& text, const QByteArray& search,
                       const QByteArray& replacement);
