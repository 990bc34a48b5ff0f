#pragma once
// What the X screen shows in an area, as another X client reads it, for
// the end-to-end tests' checks of windows by their pixels.

#include "SLMRendererBGFX/platform/desktop_capture.h"

#include <QImage>

#include <cstdint>
#include <cstring>
#include <vector>

// The screen's pixels from (x, y) on; a null picture when they cannot be read.
inline QImage screenPicture(int x, int y, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    if (!captureDesktop(x, y, width, height, false, rgb.data()))
        return {};
    for (int row = 0; row < height; ++row)
        std::memcpy(image.scanLine(row), &rgb[size_t(row) * size_t(width) * 3], size_t(width) * 3);
    return image;
}
