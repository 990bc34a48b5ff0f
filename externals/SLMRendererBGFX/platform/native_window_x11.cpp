#include "native_window.h"

#include <bgfx_gl/x11.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// One connection for the windows of every thread; Xlib serialises its use.
// Every request is synced within a trap, so results are known on return.
Display* windowDisplay()
{
    static Display* display = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { display = XOpenDisplay(nullptr); });
    return display;
}

Window xid(NativeWindowHandle handle)
{
    return static_cast<Window>(reinterpret_cast<uintptr_t>(handle));
}

NativeWindowHandle handleOf(Window window)
{
    return reinterpret_cast<NativeWindowHandle>(static_cast<uintptr_t>(window));
}

// Top-level windows go above the others; children keep their stacking place.
void map(Display* display, const NativeWindow& window)
{
    if (window.parent)
        XMapWindow(display, xid(window.handle));
    else
        XMapRaised(display, xid(window.handle));
}

// A child (the preview) that its owner hides keeps no picture: shown again,
// it is black until its next picture, not one of before the hide.
void tellPictures(const NativeWindow& window, bool shown)
{
    if (window.parent)
        bgfx_gl::setOtherWindowShown(window.handle, shown);
}

} // namespace

void* nativeWindowDisplay()
{
    return windowDisplay();
}

bool createNativeWindow(NativeWindow& window, const NativeRect& rect, bool visible, NativeWindowHandle parent)
{
    Display* display = windowDisplay();
    if (!display || rect.width <= 0 || rect.height <= 0)
        return false;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity;
    attributes.background_pixel = BlackPixel(display, screen);
    // Resized, it keeps its picture where the picture still fits until one
    // of the new size comes.
    attributes.bit_gravity = NorthWestGravity;
    attributes.border_pixel = 0;
    // The screen's own visual, whatever the parent's: every window then
    // suits the one OpenGL context.
    attributes.colormap = DefaultColormap(display, screen);
    if (!parent) {
        // Placed exactly where asked, with no frame and no taskbar entry.
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }

    bgfx_gl::XErrorTrap trap(display);
    const Window created = XCreateWindow(display, parent ? xid(parent) : RootWindow(display, screen), rect.x, rect.y,
                                         static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 0,
                                         DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
                                         mask, &attributes);
    XStoreName(display, created, "BGFX");
    char name[] = "bgfx";
    XClassHint classHint{name, name};
    XSetClassHint(display, created, &classHint);
    NativeWindow made{handleOf(created), parent, visible};
    if (visible)
        map(display, made);
    if (!trap.ok()) {
        XDestroyWindow(display, created);
        return false;
    }
    window = made;
    return true;
}

bool placeNativeWindow(NativeWindow& window, const NativeRect& rect, bool visible)
{
    Display* display = windowDisplay();
    if (!display || !window.handle)
        return false;
    bool placed;
    {
        bgfx_gl::XErrorTrap trap(display);
        // The part a larger size adds is black until a picture of that size
        // comes: the last picture, which the OpenGL layer keeps as the
        // background, would be tiled over it.
        XSetWindowBackground(display, xid(window.handle), BlackPixel(display, DefaultScreen(display)));
        XMoveResizeWindow(display, xid(window.handle), rect.x, rect.y, static_cast<unsigned>(rect.width),
                          static_cast<unsigned>(rect.height));
        if (visible)
            map(display, window);
        else
            XUnmapWindow(display, xid(window.handle));
        placed = trap.ok();
    }
    window.shown = placed && visible;
    tellPictures(window, window.shown);
    return placed;
}

bool showNativeWindow(NativeWindow& window)
{
    Display* display = windowDisplay();
    if (!display || !window.handle)
        return false;
    {
        bgfx_gl::XErrorTrap trap(display);
        map(display, window);
        window.shown = trap.ok();
    }
    tellPictures(window, window.shown);
    return window.shown;
}

bool hideNativeWindow(NativeWindow& window)
{
    Display* display = windowDisplay();
    if (!display || !window.handle)
        return false;
    bool hidden;
    {
        bgfx_gl::XErrorTrap trap(display);
        XUnmapWindow(display, xid(window.handle));
        hidden = trap.ok();
    }
    window.shown = false;
    tellPictures(window, false);
    return hidden;
}

void destroyNativeWindow(NativeWindow& window)
{
    Display* display = windowDisplay();
    if (display && window.handle) {
        bgfx_gl::XErrorTrap trap(display);
        XDestroyWindow(display, xid(window.handle));
    }
    window = NativeWindow();
}

NativeWindowHandle nativeFocusWindow()
{
    Display* display = windowDisplay();
    if (!display)
        return nullptr;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return handleOf(focus);
}

void setNativeFocusWindow(NativeWindowHandle window)
{
    Display* display = windowDisplay();
    if (!display)
        return;
    // A window that went away meanwhile leaves the focus where it is.
    bgfx_gl::XErrorTrap trap(display);
    XSetInputFocus(display, xid(window), RevertToParent, CurrentTime);
}

bool askToKeepNativeWindowAbove(NativeWindowHandle window, bool above, void* through)
{
    Display* display = through ? static_cast<Display*>(through) : windowDisplay();
    if (!display || !window)
        return false;
    constexpr long kRemove = 0, kAdd = 1, kFromApplication = 1;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid(window);
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? kAdd : kRemove;
    // Both names of the state, as toolkits ask for it: a window manager that
    // keeps the older one apart would keep the window above for it.
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_STAYS_ON_TOP", False));
    event.xclient.data.l[3] = kFromApplication;
    bgfx_gl::XErrorTrap trap(display);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return trap.ok();
}

bool keepNativeWindowAboveWhenMapped(NativeWindowHandle window, bool above)
{
    Display* display = windowDisplay();
    if (!display || !window)
        return false;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom aboveStates[] = {XInternAtom(display, "_NET_WM_STATE_ABOVE", False),
                                XInternAtom(display, "_NET_WM_STATE_STAYS_ON_TOP", False)};
    bgfx_gl::XErrorTrap trap(display);
    std::vector<Atom> states;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xid(window), state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        states.assign(atoms, atoms + count);
    }
    if (data)
        XFree(data);
    for (const Atom each : aboveStates) {
        states.erase(std::remove(states.begin(), states.end(), each), states.end());
        if (above)
            states.push_back(each);
    }
    XChangeProperty(display, xid(window), state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
    return trap.ok();
}

bool windowManagerRuns()
{
    Display* display = windowDisplay();
    return display && XGetSelectionOwner(display, XInternAtom(display, "WM_S0", False)) != None;
}
