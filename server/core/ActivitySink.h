#pragma once

#include <QColor>
#include <QString>

// The "Server Activity" pane as the engine sees it: append-only pieces of text in a colour.
class ActivitySink {
public:
    virtual ~ActivitySink() = default;
    virtual void appendActivity(const QString& text, const QColor& colour) = 0;
};

namespace ActivityColour {
inline const QColor Black{0x00, 0x00, 0x00};
inline const QColor Red{0xFF, 0x00, 0x00};
inline const QColor Olive{0xC0, 0xC0, 0x00};
inline const QColor Blue{0x00, 0x00, 0xFF};
inline const QColor Magenta{0xFF, 0x00, 0xFF};
} // namespace ActivityColour
