#pragma once

#include "DavResources.h"
#include "net/ChunkedSender.h"

#include <QStringList>

// A PROPFIND answer's body made as the connection takes it: the share itself, then (Depth 1)
// one <response> per page and offered file. It walks the names offered when it began, looking
// each one up as it goes, so memory stays flat however many files the share holds and a name
// that has gone meanwhile is left out.
class DavListing : public BodyProducer {
public:
    // The share itself, with its content when `withContent`.
    DavListing(DavResources resources, PropfindBody asked, QStringList pages, QStringList files,
               bool withContent);
    // One resource alone.
    DavListing(DavResources resources, PropfindBody asked, DavResource single);

    QByteArray next(qsizetype atMost) override;
    bool finished() const override { return stage_ == Stage::Done; }

private:
    enum class Stage { Start, Pages, Files, End, Done };
    // The next piece of XML; empty when the stage has nothing more.
    QByteArray step();

    DavResources resources_;
    PropfindBody asked_;
    QStringList pages_;
    QStringList files_;
    std::optional<DavResource> single_;
    qsizetype at_ = 0;
    Stage stage_ = Stage::Start;
};
