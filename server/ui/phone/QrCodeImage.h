#pragma once

#include <QByteArray>
#include <QImage>

// A QR code of the text (byte mode, error correction M so a phone reads it off a screen at an
// angle), black modules on white with the four-module quiet zone readers need, each module
// `moduleSize` pixels. A null image when the text is too long for any QR code.
QImage QrCodeImage(const QByteArray& text, int moduleSize);
