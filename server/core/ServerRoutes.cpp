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
const std::array<Row, 5>& table() {
    static const std::array<Row, 5> rows = {{
        {{"PUT"}, UploadPutPrefix, Row::Match::Prefix, ServerRoute::PutUpload},
        {{"POST"}, UploadFormPath, Row::Match::Exact, ServerRoute::FormUpload},
        {{"OPTIONS", "POST"}, Tus::Path, Row::Match::Exact, ServerRoute::Tus},
        {{"OPTIONS", "HEAD", "PATCH", "DELETE"}, Tus::Path, Row::Match::Prefix, ServerRoute::Tus},
        {{"GET", "HEAD"}, "/", Row::Match::Any, ServerRoute::Site},
    }};
    return rows;
}
} // namespace

RouteDecision DecideServerRoute(const RequestHead& head) {
    RouteDecision decision;
    QByteArrayList taken; // the methods of every row at this path
    for (const Row& row : table()) {
        if (!row.matches(head.rawPath))
            continue;
        if (row.methods.contains(head.method)) {
            decision.kind = RouteDecision::Kind::Route;
            decision.route = row.route;
            return decision;
        }
        taken += row.methods;
    }
    if (head.method == "OPTIONS") {
        decision.kind = RouteDecision::Kind::Options;
        // "*" asks about the server as a whole: every method it takes somewhere.
        if (head.target == "*") {
            taken.clear();
            for (const Row& row : table())
                taken += row.methods;
        }
    } else if (IsKnownMethod(head.method)) {
        decision.kind = RouteDecision::Kind::NotAllowed;
    } else {
        decision.kind = RouteDecision::Kind::NotImplemented;
        return decision;
    }
    decision.allow = AllowValue(taken);
    return decision;
}

QByteArray AllowedMethods(const QByteArray& rawPath) {
    QByteArrayList taken;
    for (const Row& row : table()) {
        if (row.matches(rawPath))
            taken += row.methods;
    }
    return AllowValue(taken);
}
