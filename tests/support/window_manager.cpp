#include "window_manager.h"

#include "end_child.h"
#include "eventually.h"
#include "x_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

window_manager::window_manager(const std::filesystem::path& log, std::chrono::milliseconds patience)
    : probe_("window manager probe", {0, 0, 10, 10})
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // No session manager: the tests have none.
    char program[] = "openbox", noSession[] = "--sm-disable";
    char* arguments[] = {program, noSession, nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program, &files, nullptr, arguments, environ) == 0)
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

bool managed_windows::framed(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    // Left, right, top, bottom.
    const std::vector<unsigned long> extents =
        itemsOf(display.get(), Window(window), atom(display.get(), "_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    return extents.size() == 4 && extents[2] > 0;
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
