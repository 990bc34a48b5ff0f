#pragma once
// What the desktop capture and the desktop reader share of reading the X
// screen (X11 only).

#include "desktop_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

struct XImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using XImageHolder = std::unique_ptr<XImage, XImageDestroyer>;

// The drawable's rectangle, or null when the server refuses it (BadMatch for
// a rectangle it cannot read, a window gone meanwhile).
XImageHolder readXImage(Display* display, Drawable drawable, int x, int y, int width, int height);

// Whether the image's pixels are 32-bit words 0x..RRGGBB in this machine's
// byte order, as a picture of 32-bit RGB takes them without a copy.
bool holdsRgbWords(const XImage& image);

// The image's pixels into `out`, top row first, as red, green and blue bytes
// (and a fourth byte, 255, with `alpha`).
void copyRgb(const XImage& image, bool alpha, uint8_t* out);

// The picture of a rectangle whose pixels the screen refused: none when the
// rectangle is not within the screen, else the X windows over it (a rootless
// Xwayland refuses every rectangle of its screen).
DesktopCapture captureRefusedRectangle(Display* display, int32_t x, int32_t y, int32_t width, int32_t height,
                                       bool alpha, uint8_t* out);

DesktopCapture failedCapture(std::string why);
