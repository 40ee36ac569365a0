#pragma once

#include <QPushButton>
#include <QRect>

#include <algorithm>

// Puts a button at its place, wider about its centre where the platform's font needs more room
// for the caption (never past the window's left edge).
inline void placeButton(QPushButton* button, const QRect& place) {
    const int width = std::max(place.width(), button->sizeHint().width());
    const int left = std::max(0, place.center().x() - width / 2);
    button->setGeometry(left, place.top(), width, place.height());
}
