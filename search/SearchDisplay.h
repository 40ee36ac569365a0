#pragma once

#include <QString>

// What a search run shows while it works: the status line, the number of matches and whether
// the "Search" button can be pressed. The window implements it with its labels and button,
// tests with a recorder.
class SearchDisplay {
public:
    virtual ~SearchDisplay() = default;

    // Replaces the status line.
    virtual void setStatus(const QString& text) = 0;
    // The number beside "Matches:".
    virtual void setMatches(const QString& text) = 0;
    virtual void setSearchEnabled(bool enabled) = 0;
};
