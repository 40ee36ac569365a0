#include "SkinPainter.h"

#include "SkinTextures.h"
#include "SkinTiling.h"
#include "core/SkinSelection.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>

namespace {
// The framed size of the window being painted; the client's own size when the painter does not
// paint a widget.
QSize outerSize(const QPainter& painter, const QRect& client) {
    if (auto* widget = dynamic_cast<QWidget*>(painter.device()))
        return widget->window()->frameGeometry().size();
    return client.size();
}

// True when the paint covers only a part of the client area: a label's new text, a hovered
// button, a part uncovered.
bool paintsOnlyPart(QPainter& painter, const QRect& client) {
    const QPaintEngine* engine = painter.paintEngine();
    const QRegion exposed = engine ? engine->systemClip() : QRegion();
    if (exposed.isEmpty())
        return false;
    return !(QRegion(painter.deviceTransform().mapRect(client)) - exposed).isEmpty();
}

// In random mode a paint of the whole client area picks anew, while a paint of a part of it goes
// on with the texture the window shows, so that no patches of other textures appear in it.
int textureFor(QPainter& painter, const QRect& client, SkinSelection& skins) {
    static const char* const kShown = "skinTextureShown";
    auto* widget = dynamic_cast<QWidget*>(painter.device());
    if (widget && skins.mode() == SkinSelection::Mode::Random && paintsOnlyPart(painter, client)) {
        const QVariant shown = widget->property(kShown);
        if (shown.isValid())
            return shown.toInt();
    }
    const int index = skins.textureForPaint();
    if (widget)
        widget->setProperty(kShown, index);
    return index;
}

class SkinBehind : public QObject {
public:
    SkinBehind(QWidget* surface, QWidget* mainWindow)
        : QObject(surface), paint_(SkinPainterFor(mainWindow)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The surface's background is filled before its paint event is delivered, and its
        // children paint after it.
        if (event->type() == QEvent::Paint) {
            auto* surface = static_cast<QWidget*>(watched);
            QPainter painter(surface);
            paint_(painter, surface->rect());
        }
        return false;
    }

private:
    BackgroundPainter paint_;
};
} // namespace

BackgroundPainter SkinPainterFor(QWidget* mainWindow) {
    return [holder = QPointer<QWidget>(mainWindow)](QPainter& painter, const QRect& client) {
        SkinTextures* textures = holder ? SkinTextures::of(holder) : nullptr;
        if (!textures)
            return;
        const QPixmap& picture =
            textures->texture(textureFor(painter, client, textures->selection()));
        if (!picture.isNull())
            TileTexture(painter, picture, client, outerSize(painter, client));
    };
}

void UseSkinColours(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuWidget())
        main->menuWidget()->setPalette(QApplication::palette(main->menuWidget()));
}

void PaintSkinBehind(QWidget* surface, QWidget* mainWindow) {
    UseSkinColours(surface);
    surface->installEventFilter(new SkinBehind(surface, mainWindow));
}
