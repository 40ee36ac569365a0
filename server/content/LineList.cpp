#include "LineList.h"

#include "EntryLines.h"

#include <stdexcept>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
}

void LineList::append(const QByteArray& new_value) {
    cells_.push_back(QueueCell{new_value});
    anchorKnown_ = false;
}

QByteArray LineList::text() const {
    qsizetype size = 0;
    for (const QueueCell& cell : cells_)
        size += cell.StringValue.size() + kCrLf.size();
    QByteArray text;
    text.reserve(size);
    for (const QueueCell& cell : cells_) {
        text += cell.StringValue;
        text += kCrLf;
    }
    return text;
}

void LineList::insertEntry(const QByteArray& new_value) {
    if (!anchorKnown_) {
        anchor_ = EntryAnchor(cells_, [](const QueueCell& cell) { return cell.StringValue; });
        anchorKnown_ = true;
    }
    if (anchor_ == cells_.end())
        throw std::runtime_error("the page holds no line beginning with <div class=Section1>");
    const auto inserted = cells_.insert(std::next(anchor_), QueueCell{new_value});
    // The new line stands after the old anchor, so if it is an anchor itself it is the last.
    if (IsAnchorLine(new_value))
        anchor_ = inserted;
}

void LineList::rewriteIndexLinks(const QByteArray& localIP) {
    const QByteArray filesLink =
        QByteArray("<p><a href=http://") + localIP + "/files.htm>Files</a></p>";
    const QByteArray helpLink =
        QByteArray("<p><a href=http://") + localIP + "/help.htm>Help</a>&nbsp;</p>";
    for (QueueCell& cell : cells_) {
        if (cell.StringValue.contains("/files.htm"))
            cell.StringValue = filesLink;
        if (cell.StringValue.contains("/help.htm"))
            cell.StringValue = helpLink;
    }
    anchorKnown_ = false;
}
