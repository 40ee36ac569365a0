#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The XML bodies of the requests of clients that mount the share, read with a streaming reader
// that takes no document type declaration at all: no entity can be declared, so none expands
// or reaches outside the body. Pure: bytes in, what they ask out; nothing when the body is not
// well-formed or not the element the method takes.

struct DavPropertyName {
    QString space; // the namespace, "DAV:" for the standard properties
    QString name;
    bool operator==(const DavPropertyName&) const = default;
};

// PROPFIND: every property (also for an empty body), the names alone, or the named ones.
struct PropfindBody {
    enum class Kind { AllProp, PropName, Named };
    Kind kind = Kind::AllProp;
    QList<DavPropertyName> names; // Named
};
std::optional<PropfindBody> ReadPropfindBody(const QByteArray& body);

// PROPPATCH: the properties to set or remove, in the order given.
struct ProppatchBody {
    QList<DavPropertyName> names;
};
std::optional<ProppatchBody> ReadProppatchBody(const QByteArray& body);

// LOCK: a new lock's scope and type, and the owner element as sent (kept to show in the lock's
// discovery). An empty body refreshes a lock the If header names.
struct LockBody {
    bool exclusive = false;
    bool write = false;
    QByteArray owner; // the <owner> element's content, re-serialized
};
std::optional<LockBody> ReadLockBody(const QByteArray& body);
