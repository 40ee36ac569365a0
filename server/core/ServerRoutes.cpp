#include "ServerRoutes.h"

#include "BrowserUploadHead.h"
#include "TusHead.h"
#include "http/RequestMethods.h"

#include <QByteArrayList>

#include <array>

namespace {
struct Row {
    enum class Match { Exact, Prefix, Any };
    QByteArrayList methods;
    QByteArrayView path; // as sent, before percent-decoding
    Match match;
    ServerRoute route;
    bool listed; // its methods are named in Allow

    bool matches(const QByteArray& rawPath) const {
        switch (match) {
        case Match::Exact:
            return rawPath == path;
        case Match::Prefix:
            return rawPath.startsWith(path);
        case Match::Any:
            return true;
        }
        return false;
    }
};

// In order: the first row whose path and method match takes the request.
const std::array<Row, 7>& table() {
    static const std::array<Row, 7> rows = {{
        {{"PUT"}, UploadPutPrefix, Row::Match::Prefix, ServerRoute::PutUpload, true},
        {{"POST"}, UploadFormPath, Row::Match::Exact, ServerRoute::FormUpload, true},
        {{"OPTIONS", "POST"}, Tus::Path, Row::Match::Exact, ServerRoute::Tus, true},
        {{"OPTIONS", "HEAD", "PATCH", "DELETE"},
         Tus::Path,
         Row::Match::Prefix,
         ServerRoute::Tus,
         true},
        {{"GET", "HEAD"}, "/", Row::Match::Any, ServerRoute::Site, true},
        {{"OPTIONS", "PROPFIND", "PROPPATCH", "PUT", "LOCK", "UNLOCK"},
         "/",
         Row::Match::Any,
         ServerRoute::Dav,
         true},
        // Taken only to be refused (403): never named as taken.
        {{"DELETE", "MOVE", "COPY", "MKCOL"}, "/", Row::Match::Any, ServerRoute::Dav, false},
    }};
    return rows;
}
} // namespace

QByteArrayList MethodsTakenAt(const RequestHead& head) {
    QByteArrayList taken;
    for (const Row& row : table()) {
        // "*" asks about the server as a whole: every method it takes somewhere.
        if (row.listed && (head.target == "*" || row.matches(head.rawPath)))
            taken += row.methods;
    }
    return taken;
}

RouteDecision DecideServerRoute(const RequestHead& head) {
    RouteDecision decision;
    for (const Row& row : table()) {
        if (row.matches(head.rawPath) && row.methods.contains(head.method)) {
            decision.kind = RouteDecision::Kind::Route;
            decision.route = row.route;
            return decision;
        }
    }
    // A table without a row for OPTIONS still answers it with the methods taken at the path.
    if (head.method == "OPTIONS") {
        decision.kind = RouteDecision::Kind::Options;
    } else if (IsKnownMethod(head.method)) {
        decision.kind = RouteDecision::Kind::NotAllowed;
    } else {
        decision.kind = RouteDecision::Kind::NotImplemented;
        return decision;
    }
    decision.allow = AllowValue(MethodsTakenAt(head));
    return decision;
}
