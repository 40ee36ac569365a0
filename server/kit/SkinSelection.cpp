#include "SkinSelection.h"

#include "AppSettings.h"

#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {
const QString kSkins = QStringLiteral("Skins");
const QString kCurrentSkin = QStringLiteral("CurrentSkin");

double drawReseededFromTimeOfDay() {
    QRandomGenerator generator(static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
    return generator.generateDouble();
}
} // namespace

SkinSelection::SkinSelection(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), draw_(drawReseededFromTimeOfDay) {}

void SkinSelection::setMode(Mode mode) {
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged(mode_);
}

void SkinSelection::chooseRandom() {
    if (mode_ == Mode::Random) {
        setMode(Mode::None);
        return;
    }
    setMode(Mode::Random);
    settings_.setFlag(kSkins, true);
}

void SkinSelection::chooseUseCurrent() {
    if (mode_ == Mode::UseCurrent) {
        setMode(Mode::None);
        return;
    }
    setMode(Mode::UseCurrent);
    settings_.setFlag(kSkins, true);
    settings_.setValue(kCurrentSkin, QString::number(currentSkinIndex_));
}

void SkinSelection::chooseDisable() {
    if (mode_ == Mode::Disabled) {
        // Unmarking "Disable" turns the skins back on, at random.
        setMode(Mode::Random);
        settings_.setFlag(kSkins, true);
        return;
    }
    setMode(Mode::Disabled);
    settings_.setFlag(kSkins, false);
}

void SkinSelection::restore() {
    if (!settings_.isTrue(kSkins)) {
        setMode(Mode::Disabled);
        return;
    }
    bool number = false;
    const int index = settings_.value(kCurrentSkin).trimmed().toInt(&number);
    currentSkinIndex_ = number && index >= 0 && index <= TextureCount ? index : 0;
    setMode(Mode::UseCurrent);
}

int SkinSelection::textureForPaint() {
    if (mode_ == Mode::Random) {
        currentSkinIndex_ = textureForDraw(draw_());
        return currentSkinIndex_;
    }
    return mode_ == Mode::UseCurrent ? currentSkinIndex_ : 0;
}

int SkinSelection::textureForDraw(double r) {
    const auto k = static_cast<int>(std::lround(r * (TextureCount - 1) + 1));
    return std::clamp(k, 1, TextureCount);
}
