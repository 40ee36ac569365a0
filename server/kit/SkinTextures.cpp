#include "SkinTextures.h"

#include "SkinSelection.h"

#include <QImageReader>

namespace {
// Read by what the file holds, not by its name: a texture replaced by a picture of another
// format still shows.
QPixmap decode(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return QPixmap::fromImage(reader.read());
}
} // namespace

SkinTextures::SkinTextures(const QString& skinsFolder, SkinSelection& selection, QObject* parent)
    : QObject(parent), selection_(selection) {
    for (int index = 1; index <= SkinSelection::TextureCount; ++index)
        textures_[index] = decode(skinsFolder + QLatin1Char('/') + fileName(index));
}

const QPixmap& SkinTextures::texture(int index) const {
    if (index < 1 || index > SkinSelection::TextureCount)
        return textures_[0];
    return textures_[index];
}

QString SkinTextures::fileName(int index) {
    // Textures 11, 12, 13 and 28 are GIF pictures, the others JPEG.
    const bool gif = (index >= 11 && index <= 13) || index == 28;
    return QStringLiteral("skin%1.%2")
        .arg(index, 2, 10, QLatin1Char('0'))
        .arg(gif ? QStringLiteral("gif") : QStringLiteral("jpg"));
}
