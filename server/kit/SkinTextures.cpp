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
    : QObject(parent), selection_(selection), skinsFolder_(skinsFolder) {}

const QPixmap& SkinTextures::texture(int index) const {
    if (index < 1 || index > SkinSelection::TextureCount)
        return textures_[0];
    // Decoded when first shown: most runs show one or two of the textures, and all of them
    // decoded would hold some 2 MB for nothing.
    if (!decoded_[size_t(index)]) {
        decoded_[size_t(index)] = true;
        textures_[size_t(index)] = decode(skinsFolder_ + QLatin1Char('/') + fileName(index));
    }
    return textures_[size_t(index)];
}

QString SkinTextures::fileName(int index) {
    // Textures 11, 12, 13 and 28 are GIF pictures, the others JPEG.
    const bool gif = (index >= 11 && index <= 13) || index == 28;
    return QStringLiteral("skin%1.%2")
        .arg(index, 2, 10, QLatin1Char('0'))
        .arg(gif ? QStringLiteral("gif") : QStringLiteral("jpg"));
}
