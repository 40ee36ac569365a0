#pragma once

#include "DavProperties.h"

#include <QString>

#include <functional>
#include <optional>

class ServedContent;
class ShareLocation;

// The share as clients that mount it see it: one collection ("/") holding exactly what the
// site offers, the pages and the offered files, with the facts a GET of each answers with
// (length, type, time, entity tag). A name offered as neither is not there.
class DavResources {
public:
    // `lockOf` gives the <activelock> element of a locked name (empty when it is not locked).
    DavResources(const ShareLocation& share, ServedContent& content,
                 std::function<QByteArray(const QString&)> lockOf = {});

    DavResource root() const;
    // The page or offered file of that name (any case).
    std::optional<DavResource> named(const QString& name) const;
    std::optional<DavResource> page(const QString& name) const;
    std::optional<DavResource> file(const QString& name) const;

private:
    const ShareLocation& share_;
    ServedContent& content_;
    std::function<QByteArray(const QString&)> lockOf_;
};
