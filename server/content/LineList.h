#pragma once

// The lines of a page being edited: read a page with append, insert entry lines with
// insertEntry, rewrite the index links with rewriteIndexLinks, and write text() back.
//
//   LineList list;
//   for each line of the page: list.append(line);
//   list.insertEntry(entryLine);          // lands directly after the last anchor line
//   file.writeBytes(list.text() + "\r\n");
//
// Lines are bytes without their line end.

#include <QByteArray>

#include <list>

class LineList {
public:
    LineList() = default;
    // The remembered anchor points into this list; a copy would point into the original.
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    // Appends a line at the end of the text.
    void append(const QByteArray& line);
    // Every line in text order, each followed by CR LF; empty for an empty list.
    QByteArray text() const;
    // Inserts a line directly after the last anchor line of the text (EntryAnchor), so that
    // successive insertions stand in the reverse of their order. Throws std::runtime_error,
    // leaving the list unchanged, when the list holds no anchor line. The place is taken from
    // the lines as the first insertion after an append finds them.
    void insertEntry(const QByteArray& line);
    // A line containing "/files.htm" becomes the Files link, then a line containing
    // "/help.htm" becomes the Help link, both carrying the address.
    void rewriteIndexLinks(const QByteArray& localIP);

    int lineCount() const { return static_cast<int>(lines_.size()); }
    bool isEmpty() const { return lines_.empty(); }

private:
    // Text order. The anchor is remembered so that a page of many thousands of entries is
    // built in linear time.
    std::list<QByteArray> lines_;
    std::list<QByteArray>::iterator anchor_ = lines_.end();
    bool anchorKnown_ = false;
};
