#pragma once

#include <QPushButton>
#include <QRect>
#include <QStyle>

#include <algorithm>

// Puts a button at its place, wider to the right where the platform's font needs more room for
// the caption: its left edge keeps the design's margin. FitWindowToFont then moves apart
// buttons that came to overlap and grows the window.
inline void placeButton(QPushButton* button, const QRect& place) {
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int width =
        std::max({place.width(), button->sizeHint().width(),
                  button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin});
    button->setGeometry(place.left(), place.top(), width, place.height());
}
