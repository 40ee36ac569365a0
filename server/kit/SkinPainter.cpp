#include "SkinPainter.h"

#include "SkinSelection.h"
#include "SkinTiling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>

SkinPaintFilter::SkinPaintFilter(QWidget* client, SkinTextures& textures)
    : QObject(client), client_(client), textures_(&textures) {
    setObjectName(QStringLiteral("skinPaint"));
    // A window that is open when the choice changes wears the new mode at once: nothing else
    // would repaint it (a window uncovered is shown again from its stored picture).
    connect(&textures.selection(), &SkinSelection::modeChanged, this,
            [this] { client_->update(); });
}

bool SkinPaintFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Paint)
        paint(*static_cast<QPaintEvent*>(event));
    return false; // the window paints its own parts on top
}

void SkinPaintFilter::paint(const QPaintEvent& event) {
    QPainter painter(client_);
    const QRect client = client_->rect();
    painter.fillRect(client, Qt::black);
    if (!textures_)
        return;
    SkinSelection& skins = textures_->selection();
    // A paint of the whole area leaves out only what opaque controls (lists, panes) cover, so
    // it still reaches every edge; a label's or button's paint covers a small part of it.
    const bool wholeArea = event.region().boundingRect() == client;
    if (wholeArea || shown_ < 0 || skins.mode() != SkinSelection::Mode::Random)
        shown_ = skins.textureForPaint();
    const QPixmap& picture = textures_->texture(shown_);
    if (!picture.isNull())
        TileTexture(painter, picture, client, client_->window()->frameGeometry().size());
}

QWidget* SkinnedClientArea(QWidget* window) {
    auto* main = qobject_cast<QMainWindow*>(window);
    return main && main->centralWidget() ? main->centralWidget() : window;
}

void UseSkinColours(QWidget* window) {
    // A main window's client area is its central widget; its menu bar keeps the usual colours.
    QWidget* client = SkinnedClientArea(window);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    // Lists, trees and text panes keep their usual look, scroll bars and corner included:
    // black is the background of the client area, not of the controls on it.
    // (Set role by role: a palette set whole marks no role as its own, and would still take
    // the black from the client area.)
    for (QAbstractScrollArea* area : client->findChildren<QAbstractScrollArea*>()) {
        if (area->testAttribute(Qt::WA_SetPalette))
            continue;
        const QPalette usual = QApplication::palette(area);
        QPalette own = area->palette();
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText})
                own.setColor(group, role, usual.color(group, role));
        area->setPalette(own);
    }
}
