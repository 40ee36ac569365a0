#pragma once

#include "SkinPainter.h"

class QWidget;

// Where a window opened from the main window belongs: its parent, with which it goes, and the
// textures it wears.
struct WindowOwner {
    QWidget* parent;
    SkinTextures& textures;

    // Gives the window its skins; returns it.
    template <typename Window> Window* dress(Window* window) const {
        return WearSkins(window, textures);
    }
};
