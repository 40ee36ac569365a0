#pragma once

#include "content/windows/BackgroundHook.h"

class QWidget;

// The paint rule every window of the server program (the splash aside) runs on its paint
// events: black, then the texture the main window's skin selection gives now, tiled over the
// client area. Only black while no texture is chosen, the main window is gone, or the picture
// is missing. The window's outer (framed) size bounds the tiles.
BackgroundPainter SkinPainterFor(QWidget* mainWindow);

// The colours of a window that wears the skins: black behind, white text on it. A main window's
// menu bar keeps its usual look.
void UseSkinColours(QWidget* window);

// Gives a window with a background hook (setBackgroundPainter) the paint rule and the skin
// colours; returns the window.
template <typename Window> Window* WearSkins(Window* window, QWidget* mainWindow) {
    window->setBackgroundPainter(SkinPainterFor(mainWindow));
    UseSkinColours(window);
    return window;
}
