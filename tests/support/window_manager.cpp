#include "window_manager.h"

#include "end_child.h"
#include "eventually.h"
#include "x_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>

extern char** environ;

namespace {

using namespace x_properties;
using namespace std::chrono_literals;

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// A request to the window manager about a window, sent as clients send them.
void ask(Display* display, Window window, const char* type, std::initializer_list<long> data)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, type);
    event.xclient.format = 32;
    std::copy(data.begin(), data.end(), event.xclient.data.l);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Waits up to `patience` for an event on the link that `wanted` accepts.
template <typename Wanted>
bool eventCame(Display* link, std::chrono::milliseconds patience, Wanted wanted)
{
    return eventually(
        [&] {
            while (XPending(link)) {
                XEvent event;
                XNextEvent(link, &event);
                if (wanted(event))
                    return true;
            }
            return false;
        },
        patience);
}

} // namespace

std::string window_manager::name_of(kind which)
{
    switch (which) {
    case kind::openbox:
        return "openbox";
    case kind::fluxbox:
        return "fluxbox";
    case kind::xfwm4:
        return "xfwm4";
    case kind::icewm:
        return "icewm";
    case kind::kwin_x11:
        return "kwin_x11";
    case kind::mutter:
        return "mutter";
    }
    return {};
}

namespace {

// How to start it as a desktop session does, less what the tests have no
// use for: a session manager, a wallpaper, and a compositor where it can do
// without one (a window's place, frame and stacking are the same with one,
// and a compositor on Xvfb draws the whole screen on the CPU).
std::vector<std::string> commandOf(window_manager::kind which, const std::filesystem::path& folder)
{
    using kind = window_manager::kind;
    switch (which) {
    case kind::openbox:
        return {"openbox", "--sm-disable"};
    case kind::fluxbox: {
        // Its style's wallpaper would start a program that shows a window
        // when it fails.
        const std::filesystem::path init = folder / "fluxbox-init", overlay = folder / "fluxbox-overlay";
        std::ofstream(overlay) << "background: none\n";
        std::ofstream(init) << "session.styleOverlay: " << overlay.string() << "\n";
        return {"fluxbox", "-rc", init.string()};
    }
    case kind::xfwm4:
        return {"xfwm4", "--compositor=off", "--sm-client-disable"};
    case kind::icewm:
        return {"icewm"};
    case kind::kwin_x11:
        return {"kwin_x11"};
    case kind::mutter:
        return {"mutter", "--x11", "--replace", "--sm-disable"};
    }
    return {};
}

bool wantsSessionBus(window_manager::kind which)
{
    using kind = window_manager::kind;
    return which == kind::xfwm4 || which == kind::kwin_x11 || which == kind::mutter;
}

} // namespace

window_manager::window_manager(const std::filesystem::path& log, std::chrono::milliseconds patience)
    : window_manager(kind::openbox, log, patience)
{
}

window_manager::window_manager(kind which, const std::filesystem::path& log, std::chrono::milliseconds patience)
    : probe_("window manager probe", {0, 0, 10, 10})
{
    std::vector<std::string> environment;
    if (wantsSessionBus(which)) {
        bus_.emplace();
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_->address());
    }
    if (which == kind::kwin_x11)
        environment.push_back("KWIN_COMPOSE=N");
    // GTK's accessibility bridge would start a bus of its own.
    environment.push_back("NO_AT_BRIDGE=1");
    // The test's own environment, less what is set above: the first of two
    // settings of a name is the one a program reads (the test harness sets
    // no session bus at all).
    const std::vector<std::string> ours = environment;
    const auto setAbove = [&](const std::string& variable) {
        return std::any_of(ours.begin(), ours.end(), [&](const std::string& each) {
            const size_t named = each.find('=') + 1;
            return variable.compare(0, named, each, 0, named) == 0;
        });
    };
    for (char** each = environ; *each; ++each)
        if (!setAbove(*each))
            environment.emplace_back(*each);
    std::vector<std::string> command = commandOf(which, log.parent_path());
    std::vector<char*> arguments, variables;
    for (std::string& each : command)
        arguments.push_back(each.data());
    arguments.push_back(nullptr);
    for (std::string& each : environment)
        variables.push_back(each.data());
    variables.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if ((!wantsSessionBus(which) || !bus_->address().empty()) &&
        posix_spawnp(&pid, arguments[0], &files, nullptr, arguments.data(), variables.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&files);
    bool gone = pid_ <= 0;
    const auto ended = [&] { return gone = gone || ::waitpid(pid_, nullptr, WNOHANG) == pid_; };
    // Openbox drops the map requests of its first moments, after it has
    // named itself the window manager: it has started once it manages a
    // window that was shown before it.
    const auto managed = [&] { return managed_windows::find("window manager probe") == probe_.id(); };
    ready_ = eventually([&] { return ended() || managed(); }, patience, 10ms) && !ended();
    if (gone)
        pid_ = -1;
    probe_.hide();
}

window_manager::~window_manager()
{
    endChild(pid_);
}

std::optional<unsigned long> managed_windows::find(const std::string& title)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    const Atom clients = atom(display.get(), "_NET_CLIENT_LIST");
    for (unsigned long window : itemsOf(display.get(), DefaultRootWindow(display.get()), clients, XA_WINDOW, 1024))
        if (titleOf(display.get(), Window(window)) == title)
            return window;
    return std::nullopt;
}

std::vector<unsigned long> managed_windows::stacking()
{
    const DisplayLink display = openDisplay();
    if (!display)
        return {};
    const Atom stack = atom(display.get(), "_NET_CLIENT_LIST_STACKING");
    return itemsOf(display.get(), DefaultRootWindow(display.get()), stack, XA_WINDOW, 1024);
}

bool managed_windows::kept_above(unsigned long window)
{
    const DisplayLink display = openDisplay();
    return display && atomsOf(display.get(), Window(window), atom(display.get(), "_NET_WM_STATE"))
                          .count(atom(display.get(), "_NET_WM_STATE_ABOVE"));
}

bool managed_windows::shown(unsigned long window)
{
    const DisplayLink display = openDisplay();
    XWindowAttributes attributes{};
    return display && XGetWindowAttributes(display.get(), Window(window), &attributes) &&
           attributes.map_state == IsViewable;
}

unsigned long managed_windows::holder_of(unsigned long window)
{
    const DisplayLink display = openDisplay();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!display || !XQueryTree(display.get(), Window(window), &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

std::optional<x_windows::place> managed_windows::frame_place(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    Window outer = Window(window);
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display.get(), outer, &root, &parent, &children, &count))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || !parent)
            break;
        outer = parent;
    }
    return x_windows::screen_place(outer);
}

bool managed_windows::framed(unsigned long window)
{
    const std::optional<extents> frame = frame_extents(window);
    return frame && frame->top > 0;
}

std::optional<managed_windows::extents> managed_windows::frame_extents(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    // Left, right, top, bottom.
    const std::vector<unsigned long> widths =
        itemsOf(display.get(), Window(window), atom(display.get(), "_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (widths.size() != 4)
        return std::nullopt;
    return extents{int(widths[0]), int(widths[1]), int(widths[2]), int(widths[3])};
}

bool managed_windows::activate(unsigned long window, std::chrono::milliseconds patience)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    Display* link = display.get();
    const Atom state = atom(link, "_NET_WM_STATE");
    XSelectInput(link, Window(window), PropertyChangeMask);
    constexpr long fromUser = 2, remove = 0;
    ask(link, Window(window), "_NET_ACTIVE_WINDOW", {fromUser, CurrentTime, 0});
    // Then a request that the window manager answers by writing the window's
    // state, whatever it holds: once that is written, it has handled the
    // activation before it.
    ask(link, Window(window), "_NET_WM_STATE",
        {remove, long(atom(link, "_NET_WM_STATE_DEMANDS_ATTENTION")), 0, fromUser});
    XSync(link, False);
    return eventCame(link, patience,
                     [&](const XEvent& event) { return event.type == PropertyNotify && event.xproperty.atom == state; });
}

bool managed_windows::drag(unsigned long window, int x, int y, int to_x, int to_y,
                           std::chrono::milliseconds patience)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    Display* link = display.get();
    const auto pointerTo = [&](int at_x, int at_y) {
        XTestFakeMotionEvent(link, DefaultScreen(link), at_x, at_y, CurrentTime);
        XSync(link, False);
    };
    pointerTo(x, y);
    XTestFakeButtonEvent(link, 1, True, CurrentTime);
    XSync(link, False);
    std::optional<x_windows::place> last = x_windows::screen_place(window);
    constexpr int steps = 8;
    bool followed = bool(last);
    for (int step = 1; step <= steps && followed; ++step) {
        // A window manager may begin the move with the motion that goes
        // beyond its threshold and follow from the next one: the hand goes
        // on, a pixel to and fro, until the window follows.
        int jiggle = 0;
        followed = eventually(
            [&] {
                pointerTo(x + (to_x - x) * step / steps, y + (to_y - y) * step / steps + jiggle++ % 2);
                const std::optional<x_windows::place> now = x_windows::screen_place(window);
                const bool moved = now && (now->x != last->x || now->y != last->y);
                if (moved)
                    last = now;
                return moved;
            },
            patience, 10ms);
    }
    pointerTo(to_x, to_y);
    XTestFakeButtonEvent(link, 1, False, CurrentTime);
    XSync(link, False);
    return followed;
}

bool managed_windows::caught_up(unsigned long window, std::chrono::milliseconds patience)
{
    const DisplayLink display = openDisplay();
    XWindowAttributes attributes{};
    if (!display || !XGetWindowAttributes(display.get(), Window(window), &attributes))
        return false;
    Display* link = display.get();
    XSelectInput(link, Window(window), StructureNotifyMask);
    // The size it has: a window manager answers such a request with the
    // window's geometry all the same.
    XResizeWindow(link, Window(window), unsigned(attributes.width), unsigned(attributes.height));
    XSync(link, False);
    return eventCame(link, patience, [&](const XEvent& event) {
        return event.type == ConfigureNotify && event.xconfigure.window == Window(window);
    });
}

ordinary_window::ordinary_window(const std::string& title, const x_windows::place& where)
{
    Display* display = openDisplay().release();
    if (!display)
        return;
    display_ = display;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    window_ = XCreateWindow(display, RootWindow(display, screen), where.x, where.y, unsigned(where.width),
                            unsigned(where.height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                            &attributes);
    XStoreName(display, window_, title.c_str());
    // Where the user put it, rather than where the window manager would.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = where.x;
    hints.y = where.y;
    hints.width = where.width;
    hints.height = where.height;
    XSetWMNormalHints(display, window_, &hints);
    XMapWindow(display, window_);
    XSync(display, False);
}

void ordinary_window::hide()
{
    if (auto* display = static_cast<Display*>(display_)) {
        XUnmapWindow(display, window_);
        XSync(display, False);
    }
}

ordinary_window::~ordinary_window()
{
    if (auto* display = static_cast<Display*>(display_)) {
        XDestroyWindow(display, window_);
        XCloseDisplay(display);
    }
}

unmanaged_window::unmanaged_window(const x_windows::place& where, unsigned long rgb)
{
    Display* display = openDisplay().release();
    if (!display)
        return;
    display_ = display;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    window_ = XCreateWindow(display, DefaultRootWindow(display), where.x, where.y, unsigned(where.width),
                            unsigned(where.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
}

unmanaged_window::~unmanaged_window()
{
    if (auto* display = static_cast<Display*>(display_)) {
        XDestroyWindow(display, window_);
        XCloseDisplay(display);
    }
}
