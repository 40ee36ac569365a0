#pragma once

// The hook through which a window's background is painted (by the skins, once chosen).

#include <QRect>

#include <functional>

class QPainter;

using BackgroundPainter = std::function<void(QPainter&, const QRect&)>;
