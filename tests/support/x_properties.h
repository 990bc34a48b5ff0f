#pragma once
// What the test helpers that look at windows as another X client share: a
// connection of their own to an X server, and a window's title and properties.

#include <X11/Xlib.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace x_properties {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayLink = std::unique_ptr<Display, DisplayCloser>;

// $DISPLAY without a name. A window that goes meanwhile is an X error, which
// must not end this process.
DisplayLink openDisplay(const char* name = nullptr);

// The window's WM_NAME, whatever its text encoding; empty for none.
std::string titleOf(Display* display, Window window);

// The first `most` items of a property of 32-bit items of that type
// (AnyPropertyType: any); empty when it has none.
std::vector<unsigned long> itemsOf(Display* display, Window window, Atom property, Atom type, long most);

// The atoms of a property such as _NET_WM_STATE.
std::set<Atom> atomsOf(Display* display, Window window, Atom property);

} // namespace x_properties
