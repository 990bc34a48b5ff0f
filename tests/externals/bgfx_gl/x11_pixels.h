#pragma once
// Reading what the X server shows, for tests: pixels of the root window
// (what a screen capture gets).

// Xlib's macros (None, Bool, Status) must come after googletest's names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& pixel)
{
    return out << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ")";
}

// The rectangle of the screen, row by row from the top.
inline std::vector<Rgb> grabScreen(Display* display, int x, int y, int width, int height)
{
    std::vector<Rgb> pixels;
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap),
        destroy);
    if (!image)
        return pixels;
    auto channel = [](unsigned long value, unsigned long mask) {
        while (mask && !(mask & 1))
            value >>= 1, mask >>= 1;
        return static_cast<uint8_t>(value & mask);
    };
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(image.get(), column, row);
            pixels.push_back({channel(value, image->red_mask), channel(value, image->green_mask),
                              channel(value, image->blue_mask)});
        }
    return pixels;
}

inline Rgb screenPixel(Display* display, int x, int y)
{
    const std::vector<Rgb> pixels = grabScreen(display, x, y, 1, 1);
    return pixels.empty() ? Rgb{} : pixels[0];
}
