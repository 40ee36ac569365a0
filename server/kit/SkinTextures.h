#pragma once

#include <QObject>
#include <QPixmap>

#include <array>

class SkinSelection;

// The 28 background textures, each decoded once, when first asked for, from the program
// folder's skins/ (skin01.jpg ... skin28.gif), beside the selection every window reads. The
// program holds one and hands it to every window that wears the skins.
class SkinTextures : public QObject {
    Q_OBJECT
public:
    SkinTextures(const QString& skinsFolder, SkinSelection& selection, QObject* parent = nullptr);

    // Texture 1 to 28; a null picture for 0, any other number, or a file that is missing or
    // cannot be read (such a texture is simply not drawn).
    const QPixmap& texture(int index) const;
    SkinSelection& selection() { return selection_; }

    // File name of texture 1 to 28 within skins/.
    static QString fileName(int index);

private:
    SkinSelection& selection_;
    QString skinsFolder_;
    mutable std::array<QPixmap, 29> textures_; // [0] stays null: no texture
    mutable std::array<bool, 29> decoded_{};
};
