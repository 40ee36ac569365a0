#include "SkinPainter.h"

#include "SkinTextures.h"
#include "SkinTiling.h"
#include "core/SkinSelection.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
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
        const QPixmap& picture = textures->texture(textures->selection().textureForPaint());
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
