#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Places a window, at its current size, in the middle of the primary screen.
inline void placeAtScreenCentre(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
