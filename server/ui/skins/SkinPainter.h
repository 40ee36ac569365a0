#pragma once

#include "content/windows/BackgroundHook.h"

class QWidget;

// The paint rule every window of the server program (the splash aside) runs on its paint
// events: the texture the main window's skin selection gives now, tiled over the client area.
// It draws nothing while no texture is chosen, the main window is gone, or the picture is
// missing. The window's outer (framed) size bounds the tiles.
BackgroundPainter SkinPainterFor(QWidget* mainWindow);

// The colours of a window that wears the skins: a black background, so that a window without a
// texture is plain black, and white text on it. A main window's menu bar keeps its usual look.
void UseSkinColours(QWidget* window);

// Gives a window with a background hook (setBackgroundPainter) the paint rule and the skin
// colours; returns the window.
template <typename Window> Window* WearSkins(Window* window, QWidget* mainWindow) {
    window->setBackgroundPainter(SkinPainterFor(mainWindow));
    UseSkinColours(window);
    return window;
}

// For a widget without a background hook (the main window's client area): runs the paint rule
// on each of its paint events, over its background and under its children, and gives it the
// skin colours.
void PaintSkinBehind(QWidget* surface, QWidget* mainWindow);
