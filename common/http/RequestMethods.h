#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// The request methods a server may be asked for. A method outside this list is one the server
// does not know (501); a known one it does not serve at a path is refused with 405 and Allow.
bool IsKnownMethod(QByteArrayView method);

// The Allow header's value: the methods in the order given, then OPTIONS, each once.
QByteArray AllowValue(const QByteArrayList& methods);
