#pragma once

#include <QObject>

#include <functional>

class AppSettings;

// Which background texture the windows wear: one picked at random at every paint, the current
// one kept, or none. The mode is what the three skin menu items show as their check marks; at
// most one of them is marked.
class SkinSelection : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        None,       // no item marked (after unmarking "Random" or "Use Current")
        Random,     // "Random" marked
        UseCurrent, // "Use Current" marked
        Disabled,   // "Disable" marked
    };
    static constexpr int TextureCount = 28;

    explicit SkinSelection(AppSettings& settings, QObject* parent = nullptr);

    Mode mode() const { return mode_; }
    // The texture last drawn in random mode or restored at start-up; 0 for none.
    int CurrentSkinIndex() const { return currentSkinIndex_; }

    // The menu choices: each flips its own mark first, then unmarks the others and saves.
    void chooseRandom();
    void chooseUseCurrent();
    void chooseDisable();

    // Start-up: "Skins" not "True" marks "Disable"; otherwise "Use Current" with the texture of
    // "CurrentSkin". A "CurrentSkin" that is not a texture number (1 to 28) or 0 reads as 0, so a
    // damaged setting means no texture rather than a failed start.
    void restore();

    // The texture a window paints now, 0 for none. In random mode every call picks anew and
    // remembers the pick.
    int textureForPaint();

    // The texture for a draw r from [0, 1): 1 to 28, with 1 and 28 half as likely as the others.
    static int textureForDraw(double r);
    // Where random mode's draws come from; by default the generator is reseeded from the time of
    // day before each draw.
    using RandomDraw = std::function<double()>;
    void setRandomDraw(RandomDraw draw) { draw_ = std::move(draw); }

signals:
    // The mode changed: the menu's check marks follow.
    void modeChanged(SkinSelection::Mode mode);

private:
    void setMode(Mode mode);

    AppSettings& settings_;
    Mode mode_ = Mode::None;
    int currentSkinIndex_ = 0;
    RandomDraw draw_;
};
