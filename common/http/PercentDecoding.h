#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The text of percent-encoded UTF-8 (a request's path, a name in it): escapes decoded, then read
// as UTF-8. Nothing when the decoded bytes are not valid UTF-8, so two different byte strings
// never stand for one name.
std::optional<QString> PercentDecodedUtf8(QByteArrayView encoded);
