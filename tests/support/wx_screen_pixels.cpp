#include "support/wx_screen_pixels.h"

#include <wx/app.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

wxImage screenPixels(wxWindow& window)
{
    static Display* display = XOpenDisplay(nullptr);
    wxTheApp->Yield(true);
    wxImage image;
    if (!display)
        return image;
    XSync(display, False);
    const wxRect area = window.GetScreenRect();
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                               unsigned(area.height), AllPlanes, ZPixmap);
    if (!pixels)
        return image;
    image.Create(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
        }
    }
    XDestroyImage(pixels);
    return image;
}
