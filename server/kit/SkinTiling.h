#pragma once

#include <QRect>
#include <QSize>

class QPainter;
class QPixmap;

// Every tile starts this many pixels after the previous one, whatever the picture's size.
constexpr int SkinTileSize = 96;

// Tiles the picture over a window's client area: a tile at each multiple of SkinTileSize from
// the client's top-left corner, while the offset is not greater than the window's outer (framed)
// size, each at the picture's natural size and clipped to the client area. A picture larger than
// a tile is covered by the next tiles, so more of it shows only in the last column and row.
void TileTexture(QPainter& painter, const QPixmap& picture, const QRect& client,
                 const QSize& outer);
