#include "SkinPainter.h"

#include "SkinTextures.h"
#include "SkinTiling.h"
#include "core/SkinSelection.h"

#include <QMainWindow>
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

} // namespace

BackgroundPainter SkinPainterFor(QWidget* mainWindow) {
    return [holder = QPointer<QWidget>(mainWindow)](QPainter& painter, const QRect& client) {
        painter.fillRect(client, Qt::black);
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
    // A main window's client area is its central widget, which stays transparent over the
    // background painted for it; its menu bar keeps the usual colours.
    auto* main = qobject_cast<QMainWindow*>(window);
    QWidget* client = main && main->centralWidget() ? main->centralWidget() : window;
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    client->setPalette(palette);
    if (client == window)
        window->setAutoFillBackground(true);
}
