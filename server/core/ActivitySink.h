#pragma once

#include <QString>
#include <QtGlobal>

// The colours of the activity pane's text, as 0xAARRGGBB (the layout of QRgb): the windows turn
// them into QColor, so nothing below them needs QtGui.
enum class ActivityColour : quint32 {
    Black = 0xFF000000,
    Red = 0xFFFF0000,
    Olive = 0xFFC0C000,
    Blue = 0xFF0000FF,
    Magenta = 0xFFFF00FF,
};

// The "Server Activity" pane as the engine sees it: append-only pieces of text in a colour.
class ActivitySink {
public:
    virtual ~ActivitySink() = default;
    virtual void appendActivity(const QString& text, ActivityColour colour) = 0;
};
