/*
 * Reads X window properties through Xlib for the test helpers. openDisplay first runs bgfx_gl's
 * X11 preparation and then opens a connection that DisplayLink closes. titleOf reads WM_NAME as
 * 8-bit text, and itemsOf reads 32-bit items, which atomsOf gathers into a set.
 */
#include "x_properties.h"

#include <bgfx_gl/x11.h>

#include <X11/Xatom.h>

namespace x_properties {

DisplayLink openDisplay(const char* name)
{
    bgfx_gl::prepareX11();
    return DisplayLink(XOpenDisplay(name));
}

std::string titleOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so at most 1024 bytes of title are read; a format
    // other than 8 leaves the title empty.
    if (XGetWindowProperty(display, window, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

std::vector<unsigned long> itemsOf(Display* display, Window window, Atom property, Atom type, long most)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        // Xlib hands format-32 data over as one long per item, even where long is 64 bits, so the
        // items are read as unsigned long.
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        items.assign(words, words + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::set<Atom> atomsOf(Display* display, Window window, Atom property)
{
    const std::vector<unsigned long> items = itemsOf(display, window, property, XA_ATOM, 64);
    return {items.begin(), items.end()};
}

} // namespace x_properties
