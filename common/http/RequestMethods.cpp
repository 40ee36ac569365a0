#include "RequestMethods.h"

#include <array>

namespace {
// The methods of HTTP itself, of the authoring extensions, and PATCH.
constexpr std::array<QByteArrayView, 16> known = {
    "GET",      "HEAD",      "POST",  "PUT",  "DELETE", "CONNECT", "OPTIONS", "TRACE",
    "PROPFIND", "PROPPATCH", "MKCOL", "COPY", "MOVE",   "LOCK",    "UNLOCK",  "PATCH",
};
} // namespace

bool IsKnownMethod(QByteArrayView method) {
    for (const QByteArrayView m : known) {
        if (m == method)
            return true;
    }
    return false;
}

QByteArray AllowValue(const QByteArrayList& methods) {
    QByteArrayList listed;
    for (const QByteArray& method : methods) {
        if (!listed.contains(method))
            listed.append(method);
    }
    if (!listed.contains("OPTIONS"))
        listed.append("OPTIONS");
    return listed.join(", ");
}
