#pragma once
// A window of a test's own on an X server, filled with a picture it is given,
// for the tests of what the desktop capture and the desktop reader read.

// Included after gtest, which Xlib's macros (None) would trip over.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>

// An override-redirect window at the rectangle whose pixels are
// `pixel(x, y)`, 0xAARRGGBB (premultiplied) when it is 32 bits deep, else 0xRRGGBB.
class FilledWindow {
public:
    FilledWindow(Display* display, int x, int y, int width, int height, bool translucent,
                 const std::function<unsigned long(int, int)>& pixel)
        : display_(display)
    {
        const int screen = DefaultScreen(display);
        XVisualInfo visual{};
        visual.visual = DefaultVisual(display, screen);
        visual.depth = DefaultDepth(display, screen);
        XSetWindowAttributes attributes{};
        unsigned long mask = CWOverrideRedirect | CWBorderPixel | CWBackPixel;
        attributes.override_redirect = True;
        if (translucent) {
            if (!XMatchVisualInfo(display, screen, 32, TrueColor, &visual))
                return;
            attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual.visual, AllocNone);
            mask |= CWColormap;
        }
        window_ = XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0,
                                visual.depth, InputOutput, visual.visual, mask, &attributes);
        XMapRaised(display, window_);
        // Drawn once mapped: a rootless Xwayland gives a window its pixels then.
        XImage* image = XCreateImage(display, visual.visual, unsigned(visual.depth), ZPixmap, 0, nullptr,
                                     unsigned(width), unsigned(height), 32, 0);
        image->data = static_cast<char*>(std::calloc(size_t(image->bytes_per_line), size_t(height)));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                XPutPixel(image, column, row, pixel(column, row));
        GC gc = XCreateGC(display, window_, 0, nullptr);
        XPutImage(display, window_, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
        XFreeGC(display, gc);
        XDestroyImage(image);
        XSync(display, False);
    }
    FilledWindow(const FilledWindow&) = delete;
    FilledWindow& operator=(const FilledWindow&) = delete;
    ~FilledWindow()
    {
        if (window_) {
            XDestroyWindow(display_, window_);
            XSync(display_, False);
        }
    }

    bool made() const { return window_ != 0; }

private:
    Display* display_;
    Window window_ = 0;
};
