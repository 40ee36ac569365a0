#include "LineList.h"

#include "EntryLines.h"

#include <stdexcept>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
}

void LineList::append(const QByteArray& line) {
    lines_.push_back(line);
    anchorKnown_ = false;
}

QByteArray LineList::text() const {
    qsizetype size = 0;
    for (const QByteArray& line : lines_)
        size += line.size() + kCrLf.size();
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& line : lines_) {
        text += line;
        text += kCrLf;
    }
    return text;
}

void LineList::insertEntry(const QByteArray& line) {
    if (!anchorKnown_) {
        anchor_ = EntryAnchor(lines_, [](const QByteArray& each) { return each; });
        anchorKnown_ = true;
    }
    if (anchor_ == lines_.end())
        throw std::runtime_error("the page holds no line beginning with <div class=Section1>");
    const auto inserted = lines_.insert(std::next(anchor_), line);
    // The new line stands after the old anchor, so if it is an anchor itself it is the last.
    if (IsAnchorLine(line))
        anchor_ = inserted;
}

void LineList::rewriteIndexLinks(const QByteArray& localIP) {
    const QByteArray filesLink =
        QByteArray("<p><a href=http://") + localIP + "/files.htm>Files</a></p>";
    const QByteArray helpLink =
        QByteArray("<p><a href=http://") + localIP + "/help.htm>Help</a>&nbsp;</p>";
    for (QByteArray& line : lines_) {
        if (line.contains("/files.htm"))
            line = filesLink;
        if (line.contains("/help.htm"))
            line = helpLink;
    }
    anchorKnown_ = false;
}
