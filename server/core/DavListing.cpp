#include "DavListing.h"

DavListing::DavListing(DavResources resources, PropfindBody asked, QStringList pages,
                       QStringList files, bool withContent)
    : resources_(std::move(resources)), asked_(std::move(asked)) {
    if (withContent) {
        pages_ = std::move(pages);
        files_ = std::move(files);
    }
}

DavListing::DavListing(DavResources resources, PropfindBody asked, DavResource single)
    : resources_(std::move(resources)), asked_(std::move(asked)), single_(std::move(single)) {}

QByteArray DavListing::next(qsizetype atMost) {
    QByteArray out;
    while (stage_ != Stage::Done && out.size() < atMost)
        out += step();
    return out;
}

QByteArray DavListing::step() {
    switch (stage_) {
    case Stage::Start:
        stage_ = Stage::Pages;
        return MultistatusStart() + DavResponse(single_ ? *single_ : resources_.root(), asked_);
    case Stage::Pages:
        if (at_ < pages_.size()) {
            const std::optional<DavResource> r = resources_.page(pages_[at_++]);
            return r ? DavResponse(*r, asked_) : QByteArray();
        }
        stage_ = Stage::Files;
        at_ = 0;
        return {};
    case Stage::Files:
        if (at_ < files_.size()) {
            const std::optional<DavResource> r = resources_.file(files_[at_++]);
            return r ? DavResponse(*r, asked_) : QByteArray();
        }
        stage_ = Stage::End;
        return {};
    case Stage::End:
        stage_ = Stage::Done;
        return MultistatusEnd();
    case Stage::Done:
        break;
    }
    return {};
}
