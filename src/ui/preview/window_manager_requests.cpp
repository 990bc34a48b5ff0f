#include "window_manager_requests.h"

#include <QWidget>
#include <QX11Info>

#include <algorithm>
#include <vector>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* display()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

Window xid(const QWidget& window)
{
    return Window(window.winId());
}

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// The first `most` 32-bit items of a property of that type; empty for none.
std::vector<unsigned long> items(Display* display, Window window, Atom property, Atom type, long most)
{
    std::vector<unsigned long> read;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        read.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return read;
}

// Whether the window manager that runs says it moves windows by
// _NET_MOVERESIZE_WINDOW (_NET_SUPPORTED).
bool movesByRequest(Display* display)
{
    const std::vector<unsigned long> supported =
        items(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), XA_ATOM, 1024);
    return std::count(supported.begin(), supported.end(), atom(display, "_NET_MOVERESIZE_WINDOW")) > 0;
}

// _NET_MOVERESIZE_WINDOW with StaticGravity: the client area's own corner
// is the reference point; x, y, width and height asked, from a normal
// application.
void askMoveResize(Display* display, Window window, const QRect& area)
{
    constexpr long kX = 1 << 8, kY = 1 << 9, kWidth = 1 << 10, kHeight = 1 << 11, kFromApplication = 1 << 12;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_MOVERESIZE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = StaticGravity | kX | kY | kWidth | kHeight | kFromApplication;
    event.xclient.data.l[1] = area.x();
    event.xclient.data.l[2] = area.y();
    event.xclient.data.l[3] = area.width();
    event.xclient.data.l[4] = area.height();
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

unsigned long askClientArea(const QWidget& window, const QRect& area, bool managed)
{
    Display* link = display();
    if (!link)
        return 0;
    if (managed && movesByRequest(link)) {
        askMoveResize(link, xid(window), area);
        // A window manager need not answer that request where it changes
        // nothing; this one it answers, after it.
        XResizeWindow(link, xid(window), unsigned(area.width()), unsigned(area.height()));
    } else {
        XMoveResizeWindow(link, xid(window), area.x(), area.y(), unsigned(area.width()), unsigned(area.height()));
    }
    const unsigned long sequence = NextRequest(link) - 1;
    XFlush(link);
    return sequence;
}

bool asksForFrame(const QWidget& window)
{
    return !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

std::optional<QSize> serverSize(const QWidget& window)
{
    Display* link = display();
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!link || !XGetGeometry(link, xid(window), &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    return QSize(int(width), int(height));
}

std::optional<QMargins> frameExtents(const QWidget& window)
{
    Display* link = display();
    if (!link)
        return std::nullopt;
    // Left, right, top, bottom.
    const std::vector<unsigned long> widths =
        items(link, xid(window), atom(link, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (widths.size() != 4)
        return std::nullopt;
    return QMargins(int(widths[0]), int(widths[2]), int(widths[1]), int(widths[3]));
}

long windowManagerState(const QWidget& window)
{
    Display* link = display();
    if (!link)
        return 0;
    const Atom state = atom(link, "WM_STATE");
    const std::vector<unsigned long> read = items(link, xid(window), state, state, 1);
    return read.empty() ? 0 : long(read.front());
}
