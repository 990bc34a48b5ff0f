#pragma once
// Writes a Windows icon file whose images are uncompressed 32-bit BGRA
// bitmaps with alpha, one per size.

#include <QByteArray>
#include <QImage>
#include <QList>

// The icon file of `images` in their order; each is square, 1 to 256 pixels.
QByteArray icoFileData(const QList<QImage>& images);
