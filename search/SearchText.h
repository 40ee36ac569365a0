#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text a run looks for. An entry line matches when the text occurs anywhere in it, markup
// and link included, without regard to case (names on the servers are in capitals).
class SearchText {
public:
    explicit SearchText(const QString& text) : typed_(text), capitals_(text.toUpper()) {}
    bool matches(const QByteArray& entryLine) const;
    // As the user typed it.
    const QString& typed() const { return typed_; }

private:
    QString typed_;
    QString capitals_;
};

// The line a hit stands as in the result page: rebuilt from the server's address and the file
// name taken from the server's entry line, so a hostile files.htm cannot put markup or script
// into the page the browser opens. Nothing when the line names no file.
std::optional<QByteArray> ResultLine(const QString& address, const QByteArray& entryLine);
