#pragma once

#include "SkinTextures.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QPaintEvent;

// The paint rule every window of the server program (the splash aside) runs on its paint
// events: black, then the texture the skin selection gives now, tiled over the client area. Only
// black while no texture is chosen, the textures are gone, or the picture is missing. The window's
// outer (framed) size bounds the tiles.
//
// It watches the client area's paint events, so it paints under whatever the window draws
// itself and knows which part of the client area each paint covers: in random mode a paint of
// the whole area (less what opaque controls cover) picks anew, while a paint of a part (a
// label's new text, a hovered button) goes on with the texture the area shows, so no patches
// of other textures appear.
class SkinPaintFilter : public QObject {
    Q_OBJECT
public:
    SkinPaintFilter(QWidget* client, SkinTextures& textures);

    // The texture the client area shows now: 0 for none, -1 before its first paint.
    int shownTexture() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paint(const QPaintEvent& event);

    QWidget* client_;
    QPointer<SkinTextures> textures_;
    int shown_ = -1;
};

// The colours of a window that wears the skins: black behind, white text on it. A main window's
// menu bar keeps its usual look.
void UseSkinColours(QWidget* window);

// The part of a window the skins paint: a main window's central widget, or the window itself.
QWidget* SkinnedClientArea(QWidget* window);

// Gives a window the paint rule and the skin colours; returns the window.
template <typename Window> Window* WearSkins(Window* window, SkinTextures& textures) {
    QWidget* client = SkinnedClientArea(window);
    client->installEventFilter(new SkinPaintFilter(client, textures));
    UseSkinColours(window);
    client->update();
    return window;
}
