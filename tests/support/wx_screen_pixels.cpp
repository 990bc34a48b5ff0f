/*
 * Reads what a wx window shows straight from the X root window over a connection of the test's
 * own, after yielding to wx so that pending events are handled. settledScreenPixels takes such
 * pictures through settled(), comparing them pixel by pixel outside the rectangle of a part that
 * may move. screenWindowSize asks the X server for the top-level window under the window's centre
 * and returns its size.
 */
#include "support/wx_screen_pixels.h"

#include "support/settled.h"

#include <wx/app.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A connection of the test's own, after the window's pending events.
Display* SyncedDisplay()
{
    // Opened on first use and kept; null without an X server, and then every caller returns its
    // empty result.
    static Display* display = XOpenDisplay(nullptr);
    wxTheApp->Yield(true);
    if (display)
        XSync(display, False);
    return display;
}

} // namespace

wxImage screenPixels(wxWindow& window)
{
    Display* display = SyncedDisplay();
    wxImage image;
    if (!display)
        return image;
    const wxRect area = window.GetScreenRect();
    // Read from the root, in root coordinates, so whatever covers the window is read as well.
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                               unsigned(area.height), AllPlanes, ZPixmap);
    if (!pixels)
        return image;
    image.Create(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            // Red is taken from bits 16 to 23, green from 8 to 15, blue from 0 to 7: 0x336699
            // gives 0x33, 0x66, 0x99.
            image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
        }
    }
    XDestroyImage(pixels);
    return image;
}

std::optional<wxImage> settledScreenPixels(wxWindow& window, const wxWindow* moving)
{
    const auto same = [&](const wxImage& a, const wxImage& b) {
        if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
            return false;
        const wxRect windowArea = window.GetScreenRect();
        wxRect free;
        // Without a shown moving part `free` stays empty and contains no pixel, so every pixel is
        // compared.
        if (moving && moving->IsShownOnScreen()) {
            free = moving->GetScreenRect().Intersect(windowArea);
            // Into image coordinates: window at (100,50), spinner at (120,60) sized 16x16 gives
            // free (20,10,16,16).
            free.Offset(-windowArea.GetPosition());
        }
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (!free.Contains(x, y) && (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                                             a.GetBlue(x, y) != b.GetBlue(x, y)))
                    return false;
        return true;
    };
    return settled([&window] { return screenPixels(window); }, same);
}

wxSize screenWindowSize(wxWindow& window)
{
    Display* display = SyncedDisplay();
    if (!display)
        return wxDefaultSize;
    // Window at (100,50) sized 200x80 gives centre (200,90).
    const wxPoint centre = window.GetScreenRect().GetPosition() + window.GetSize() / 2;
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window topLevel = None;
    // Translating from the root to itself returns in topLevel the root's child under the point,
    // which may be a window manager's frame.
    XTranslateCoordinates(display, root, root, centre.x, centre.y, &x, &y, &topLevel);
    XWindowAttributes attributes;
    if (topLevel == None || !XGetWindowAttributes(display, topLevel, &attributes))
        return wxDefaultSize;
    return wxSize(attributes.width, attributes.height);
}
