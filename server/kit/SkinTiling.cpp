#include "SkinTiling.h"

#include <QPainter>
#include <QPixmap>

void TileTexture(QPainter& painter, const QPixmap& picture, const QRect& client,
                 const QSize& outer) {
    painter.save();
    painter.setClipRect(client, Qt::IntersectClip);
    for (int x = 0; x <= outer.width(); x += SkinTileSize)
        for (int y = 0; y <= outer.height(); y += SkinTileSize)
            painter.drawPixmap(client.topLeft() + QPoint(x, y), picture);
    painter.restore();
}
