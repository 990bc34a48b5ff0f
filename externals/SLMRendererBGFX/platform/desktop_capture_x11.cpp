#include "desktop_capture.h"

#include "native_window.h"

#include <bgfx_gl/x11.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace {

uint8_t channel(unsigned long value, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long bits = (value >> shift) & mask;
    // Masks narrower than a byte are widened to the full range.
    return uint8_t(mask >= 255 ? bits : bits * 255 / mask);
}

} // namespace

bool captureDesktop(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha, uint8_t* out)
{
    auto* display = static_cast<Display*>(nativeWindowDisplay());
    if (!display || !out || width <= 0 || height <= 0)
        return false;
    XImage* raw = nullptr;
    {
        // A rectangle outside the screen is an X error, not an end of the process.
        bgfx_gl::XErrorTrap trap(display);
        raw = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes,
                        ZPixmap);
        if (!trap.ok() && raw) {
            XDestroyImage(raw);
            raw = nullptr;
        }
    }
    if (!raw)
        return false;
    const auto destroy = [](XImage* image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(raw, destroy);
    const size_t stride = alpha ? 4 : 3;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(image.get(), column, row);
            uint8_t* pixel = out + (size_t(row) * size_t(width) + size_t(column)) * stride;
            pixel[0] = channel(value, image->red_mask);
            pixel[1] = channel(value, image->green_mask);
            pixel[2] = channel(value, image->blue_mask);
            if (alpha)
                pixel[3] = 255;
        }
    return true;
}
