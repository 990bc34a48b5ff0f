/*
 * Works on an X server's windows as a separate Xlib client. The x_windows functions each open a
 * short-lived connection, walk the root's children with XQueryTree, match them by WM_NAME, class
 * or window type, read geometry, focus or hints, or fake input through XTest. window_events and
 * top_level_maps listen for the root's substructure events and drain them on request, while
 * titled_window_maps drains them on its own thread. window_pixels reads pixels, window_dragger
 * resizes on a thread, screen_monitors adds RandR monitors for its lifetime, and system_tray owns
 * the tray selection and docks one icon.
 */
#include "x_windows.h"

#include "x_properties.h"

#include <bgfx_gl/x11.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <poll.h>

#include <set>
#include <vector>

namespace {

using namespace x_properties;

// Calls `each` with every viewable child of the root window.
template <typename Each>
void forEachShownTopLevel(Display* display, Each each)
{
    // XQueryTree lists children from bottom to top in stacking order, so a caller that keeps the
    // last match gets the topmost one.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A child whose attributes cannot be read, or one that is not viewable, is skipped.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            each(children[i], attributes);
    }
    // The children array comes from Xlib and goes back through XFree.
    if (children)
        XFree(children);
}

// The first window among the descendants of `window`, depth first, for
// which `wanted` holds; 0 for none.
template <typename Wanted>
Window firstDescendant(Display* display, Window window, Wanted wanted)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    // Each child is tested before its own subtree and before the next sibling, and the loop stops
    // at the first hit, so earlier children and their subtrees win.
    for (unsigned int i = 0; i < count && !found; ++i)
        found = wanted(children[i]) ? children[i] : firstDescendant(display, children[i], wanted);
    if (children)
        XFree(children);
    return found;
}

// The first window of that class among the descendants of `window`; 0 for none.
Window innerWindow(Display* display, Window window, const std::string& wmClass)
{
    return firstDescendant(display, window, [&](Window each) {
        // XGetClassHint allocates both strings, and each is freed whether or not the class
        // matched; a null res_class never matches.
        XClassHint hint{};
        if (!XGetClassHint(display, each, &hint))
            return false;
        const bool ofClass = hint.res_class && wmClass == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        return ofClass;
    });
}

// That window inside a shown top-level window with this title; 0 for none.
Window innerWindowOf(Display* display, const std::string& title, const std::string& wmClass)
{
    Window found = 0;
    // Keeps the first titled top-level that holds a window of that class; a titled one without it
    // leaves found at 0, and the walk goes on.
    forEachShownTopLevel(display, [&](Window window, const XWindowAttributes&) {
        if (!found && titleOf(display, window) == title)
            found = innerWindow(display, window, wmClass);
    });
    return found;
}

// Where a window is on the screen and its size, whatever holds it; nullopt when it is gone.
std::optional<x_windows::place> placeOnScreen(Display* display, Window window)
{
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    // XTranslateCoordinates maps the window's origin to root coordinates, so the result is a
    // screen position even inside a frame, whereas the attributes' x and y are relative to the
    // parent.
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return x_windows::place{x, y, attributes.width, attributes.height};
}

// A connection of its own that hears of the root's children (top-level
// windows and the frames that hold them): their mapping and places, and the
// requests their clients send the window manager; null when the server
// cannot be reached.
Display* hearingRootChildren(const char* name = nullptr)
{
    // The caller takes the connection from the DisplayLink and must close it with XCloseDisplay.
    Display* display = openDisplay(name).release();
    if (!display)
        return nullptr;
    // SubstructureNotify on the root brings map, unmap, configure and destroy notifications of its
    // children, and also client messages sent to the root under that mask.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // XSync makes the server apply the selection before returning, so events from later changes
    // are not missed.
    XSync(display, False);
    return display;
}

} // namespace

std::optional<unsigned long> x_windows::find(const std::string& title)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    std::optional<unsigned long> found;
    forEachShownTopLevel(display.get(), [&](Window window, const XWindowAttributes&) {
        // Every match overwrites found, so among windows with the same title the topmost viewable
        // one is returned.
        if (titleOf(display.get(), window) == title)
            found = window;
    });
    return found;
}

std::optional<std::vector<std::string>> x_windows::shown_titles_on(const std::string& name)
{
    const DisplayLink display = openDisplay(name.c_str());
    if (!display)
        return std::nullopt;
    std::vector<std::string> titles;
    forEachShownTopLevel(display.get(), [&](Window window, const XWindowAttributes&) {
        // A window without WM_NAME adds an empty string.
        titles.push_back(titleOf(display.get(), window));
    });
    return titles;
}

std::optional<x_windows::place> x_windows::find_place(const std::string& title)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    std::optional<place> found;
    forEachShownTopLevel(display.get(), [&](Window window, const XWindowAttributes& attributes) {
        if (titleOf(display.get(), window) == title)
            found = place{attributes.x, attributes.y, attributes.width, attributes.height};
    });
    return found;
}

std::optional<x_windows::place> x_windows::screen_place(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    return placeOnScreen(display.get(), window);
}

std::optional<x_windows::place> x_windows::find_inner_place(const std::string& title, const std::string& wm_class)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes{};
    const Window inner = innerWindowOf(display.get(), title, wm_class);
    // These x and y come from the inner window's own attributes, so they are relative to its
    // parent and not to the screen.
    if (!inner || !XGetWindowAttributes(display.get(), inner, &attributes))
        return std::nullopt;
    return place{attributes.x, attributes.y, attributes.width, attributes.height};
}

std::optional<unsigned long> x_windows::find_inner(const std::string& title, const std::string& wm_class)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    const Window inner = innerWindowOf(display.get(), title, wm_class);
    return inner ? std::optional<unsigned long>(inner) : std::nullopt;
}

bool x_windows::kill_client_of(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    // XKillClient ends the connection of the client that created the window; XSync waits until the
    // server has handled the request.
    XKillClient(display.get(), window);
    XSync(display.get(), False);
    return true;
}

bool x_windows::click(int x, int y, unsigned int button)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    // The pointer moves first so that the press and release land at (x, y); CurrentTime makes each
    // event take effect at once.
    XTestFakeMotionEvent(display.get(), DefaultScreen(display.get()), x, y, CurrentTime);
    XTestFakeButtonEvent(display.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), button, False, CurrentTime);
    // XSync waits until the server has processed the three events before the connection closes.
    XSync(display.get(), False);
    return true;
}

bool x_windows::press_keys(const std::vector<std::string>& keys)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    for (const std::string& key : keys) {
        std::vector<KeyCode> held;
        // The search for '+' starts one past from, so a '+' right after a separator is a key name.
        // For "Control_L+a": "Control_L" is read, from becomes 10, then "a". For "Control_L++":
        // "Control_L" and then "+". An empty key gives an empty name and fails.
        for (size_t from = 0; from <= key.size();) {
            // A lone "+" is the key itself.
            size_t plus = key.find('+', from + 1);
            if (plus == std::string::npos)
                plus = key.size();
            const KeyCode code = XKeysymToKeycode(display.get(), XStringToKeysym(key.substr(from, plus - from).c_str()));
            // An unknown name, or a keysym with no key in the current map, fails the call; earlier
            // items have already been pressed and released.
            if (!code)
                return false;
            held.push_back(code);
            from = plus + 1;
        }
        // The keys go down in order and come up in reverse: Control_L down, a down, a up,
        // Control_L up.
        for (const KeyCode code : held)
            XTestFakeKeyEvent(display.get(), code, True, CurrentTime);
        for (auto code = held.rbegin(); code != held.rend(); ++code)
            XTestFakeKeyEvent(display.get(), *code, False, CurrentTime);
        XSync(display.get(), False);
    }
    return true;
}

std::optional<unsigned long> x_windows::focused()
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    Window focus = 0;
    int revert = 0;
    // The focus can be None or PointerRoot instead of a real window.
    XGetInputFocus(display.get(), &focus, &revert);
    return focus;
}

bool x_windows::focus_within(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    // None and PointerRoot are no windows.
    if (focus <= PointerRoot || window == None)
        return false;
    // Otherwise the window's whole subtree is searched for the focus window.
    return focus == window || firstDescendant(display.get(), window, [&](Window each) { return each == focus; });
}

bool x_windows::type_text(const std::string& text)
{
    std::vector<std::string> keys;
    // Each character becomes one keysym name pressed without modifiers: "a/b.c" becomes "a",
    // "slash", "b", "period", "c".
    for (const char each : text) {
        if (each == '/')
            keys.push_back("slash");
        else if (each == '.')
            keys.push_back("period");
        else if (each == '-')
            keys.push_back("minus");
        else
            keys.push_back(std::string(1, each));
    }
    return press_keys(keys);
}

std::optional<x_windows::shown_window> x_windows::find_on_screen(const std::string& title, const std::string& name)
{
    // An empty name passes null, so $DISPLAY is used.
    const DisplayLink display = openDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return std::nullopt;
    std::optional<shown_window> found;
    forEachShownTopLevel(display.get(), [&](Window topLevel, const XWindowAttributes&) {
        const auto titled = [&](Window each) { return titleOf(display.get(), each) == title; };
        // A titled top-level wins; otherwise the first titled descendant is used, as when a window
        // manager has put the client into a frame.
        const Window window = titled(topLevel) ? topLevel : firstDescendant(display.get(), topLevel, titled);
        // Only the first match in stacking order, the bottom-most, is kept.
        if (found || !window)
            return;
        // A window that has gone since the walk has no place, and the walk goes on to later
        // top-levels.
        if (const std::optional<place> at = placeOnScreen(display.get(), window))
            found = shown_window{window, *at};
    });
    return found;
}

std::optional<x_windows::place> x_windows::find_popup_menu()
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    const Atom typeProperty = XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE", False);
    const Atom popupMenu = XInternAtom(display.get(), "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    std::optional<place> found;
    forEachShownTopLevel(display.get(), [&](Window window, const XWindowAttributes& attributes) {
        // _NET_WM_WINDOW_TYPE is read as a set of atoms on root children only; when several menus
        // are shown, the last and topmost one is kept.
        if (atomsOf(display.get(), window, typeProperty).count(popupMenu))
            found = place{attributes.x, attributes.y, attributes.width, attributes.height};
    });
    return found;
}

std::optional<bool> x_windows::asks_for_frame(unsigned long window)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return std::nullopt;
    XWindowAttributes attributes{};
    // This check turns a gone window into nullopt, since itemsOf alone would return empty, which
    // is read as asking for a frame.
    if (!XGetWindowAttributes(display.get(), window, &attributes))
        return std::nullopt;
    // Flags, functions, decorations, input mode, status.
    constexpr unsigned long decorationsGiven = 1ul << 1;
    const Atom hints = XInternAtom(display.get(), "_MOTIF_WM_HINTS", False);
    const std::vector<unsigned long> words = itemsOf(display.get(), window, hints, AnyPropertyType, 5);
    // No property, or fewer than 3 words, gives true. {2,0,0} sets the decorations flag with
    // decorations 0 and gives false. {2,0,1} gives true. {0,…} does not give decorations and so
    // gives true.
    return words.size() < 3 || !(words[0] & decorationsGiven) || words[2] != 0;
}

window_events::window_events(unsigned long window) : window_(window)
{
    // Events queue from here on, so seen() reports only what happens after construction.
    display_ = hearingRootChildren();
}

window_events::~window_events()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

const std::vector<std::string>& window_events::seen()
{
    auto* display = static_cast<Display*>(display_);
    if (!display)
        return seen_;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    constexpr long remove = 0, add = 1;
    // The round trip brings into the queue the events the server has generated so far, before the
    // queue is drained.
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // Each event is matched on its own window field; events about other root children are read
        // and dropped.
        if (event.type == UnmapNotify && event.xunmap.window == window_) {
            seen_.push_back("unmap");
        } else if (event.type == MapNotify && event.xmap.window == window_) {
            // The state is read when seen() drains the queue, so it shows the property as it
            // stands then.
            seen_.push_back(atomsOf(display, window_, state).count(above) ? "map above" : "map");
        } else if (event.type == ConfigureNotify && event.xconfigure.window == window_) {
            // Only the root's children report here, so x and y are relative to the root.
            seen_.push_back("at " + std::to_string(event.xconfigure.x) + "," + std::to_string(event.xconfigure.y));
        } else if (event.type == ClientMessage && event.xclient.window == window_ &&
                   event.xclient.message_type == state &&
                   (Atom(event.xclient.data.l[1]) == above || Atom(event.xclient.data.l[2]) == above)) {
            const long action = event.xclient.data.l[0];
            // 1 is add and 0 is remove; any other action, 2 in EWMH, is read as toggle.
            seen_.push_back(action == add ? "above on" : action == remove ? "above off" : "above toggled");
        }
    }
    return seen_;
}

titled_window_maps::titled_window_maps(std::string title, const std::string& display) : title_(std::move(title))
{
    display_ = hearingRootChildren(display.empty() ? nullptr : display.c_str());
    // The thread starts only when a connection exists; the destructor's joinable check covers the
    // case without one.
    if (display_)
        thread_ = std::thread([this] { watch(); });
}

titled_window_maps::~titled_window_maps()
{
    // watch checks stop_ after each poll of at most 50 ms, so the join waits about that long, plus
    // any events still being handled.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

// The title is read as the map is told, while the window is surely there.
void titled_window_maps::watch()
{
    auto* display = static_cast<Display*>(display_);
    std::set<Window> mapped;
    const auto titled = [&](Window each) { return titleOf(display, each) == title_; };
    while (!stop_) {
        // poll sleeps on the connection's socket so the thread wakes for events without spinning,
        // and the 50 ms timeout lets it see stop_.
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        // XPending is checked first because Xlib may already hold events read from the socket,
        // which poll would not report.
        if (!XPending(display) && ::poll(&ready, 1, 50) <= 0)
            continue;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Only maps of root children count; a title on the child itself or on any of its
            // descendants, such as a client inside a frame, qualifies it.
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) &&
                (titled(event.xmap.window) || firstDescendant(display, event.xmap.window, titled))) {
                // The set holds the root child, which is the frame when there is one, so its own
                // unmap or destroy removes it.
                mapped.insert(event.xmap.window);
                seen_ = true;
            } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
                // Every unmap or destroy is erased, titled or not; erasing a window that is not in
                // the set does nothing.
                mapped.erase(event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window);
            }
            // shown_ follows the number of titled root children mapped now, while seen_ stays true
            // once set.
            shown_ = int(mapped.size());
        }
    }
}

top_level_maps::top_level_maps()
{
    display_ = hearingRootChildren();
}

top_level_maps::~top_level_maps()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

// The events wait on the connection until they are read: none is missed
// between two calls.
bool top_level_maps::seen(unsigned long window)
{
    auto* display = static_cast<Display*>(display_);
    if (!display)
        return false;
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        // mapped_ keeps every window ever mapped, since no unmap removes it, so seen stays true
        // once it is.
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
            mapped_.insert(event.xmap.window);
    }
    return mapped_.count(window) > 0;
}

window_pixels::window_pixels(unsigned long window, const std::string& display) : window_(window)
{
    display_ = openDisplay(display.empty() ? nullptr : display.c_str()).release();
}

window_pixels::~window_pixels()
{
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

window_pixels::picture window_pixels::read_picture()
{
    auto* display = static_cast<Display*>(display_);
    picture read;
    XWindowAttributes attributes{};
    // A window that is not viewable gives an empty picture with zero size, and XGetImage is not
    // called.
    if (!display || !XGetWindowAttributes(display, window_, &attributes) || attributes.map_state != IsViewable)
        return read;
    // Hidden or gone since: an error, caught.
    bgfx_gl::XErrorTrap trap(display);
    XImage* image = XGetImage(display, window_, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    // If the trap reports an error or no image comes back, the picture stays empty with zero size.
    if (!trap.ok() || !image) {
        if (image)
            XDestroyImage(image);
        return read;
    }
    read.width = attributes.width;
    read.height = attributes.height;
    // width × height pixels are reserved, for example 640 × 480 gives 307200, and then pushed row
    // by row.
    read.pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            read.pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return read;
}

// The thread starts in the initialiser, and the lambda captures the arguments by value, so run
// keeps its own copies.
window_dragger::window_dragger(unsigned long window, std::chrono::milliseconds interval, int step)
    : thread_([this, window, interval, step] { run(window, interval, step); })
{
}

window_dragger::~window_dragger()
{
    stop_ = true;
    // The join waits for run to finish, including the final resize back to the first size.
    thread_.join();
}

void window_dragger::run(unsigned long window, std::chrono::milliseconds interval, int step)
{
    const DisplayLink display = openDisplay();
    XWindowAttributes first{};
    if (!display || !XGetWindowAttributes(display.get(), window, &first))
        return;
    // Sizes alternate between first+step and first: with 400×300 and a step of 10, they go
    // 410×310, 400×300, 410×310, one change per interval.
    for (bool wider = true; !stop_; wider = !wider) {
        const int grow = wider ? step : 0;
        XResizeWindow(display.get(), window, unsigned(first.width + grow), unsigned(first.height + grow));
        XSync(display.get(), False);
        ++resizes_;
        std::this_thread::sleep_for(interval);
    }
    // The window goes back to the size read at the start, whatever size it has now.
    XResizeWindow(display.get(), window, unsigned(first.width), unsigned(first.height));
    XSync(display.get(), False);
}

screen_monitors::screen_monitors(const std::vector<monitor>& monitors)
{
    const DisplayLink display = openDisplay();
    if (!display)
        return;
    // One trap covers every monitor, so ready_ is false if any request failed, while names_ still
    // lists each one for deletion.
    bgfx_gl::XErrorTrap trap(display.get());
    for (const monitor& each : monitors) {
        XRRMonitorInfo* info = XRRAllocateMonitor(display.get(), 0);
        info->name = XInternAtom(display.get(), each.name.c_str(), False);
        info->primary = each.primary;
        info->x = each.at.x;
        info->y = each.at.y;
        info->width = each.at.width;
        info->height = each.at.height;
        // About 100 pixels an inch.
        info->mwidth = each.at.width / 4;
        info->mheight = each.at.height / 4;
        XRRSetMonitor(display.get(), DefaultRootWindow(display.get()), info);
        // XRRAllocateMonitor's memory is released with XRRFreeMonitors once the request has taken
        // its fields.
        XRRFreeMonitors(info);
        names_.push_back(each.name);
    }
    ready_ = trap.ok();
}

screen_monitors::~screen_monitors()
{
    // The destructor opens a new connection, because the constructor's connection closed when the
    // constructor returned; monitors are deleted by their name atoms.
    const DisplayLink display = openDisplay();
    if (!display)
        return;
    bgfx_gl::XErrorTrap trap(display.get());
    for (const std::string& name : names_)
        XRRDeleteMonitor(display.get(), DefaultRootWindow(display.get()), XInternAtom(display.get(), name.c_str(), False));
    // ok() is called and its result is ignored.
    trap.ok();
}

system_tray::system_tray(int x, int y, std::chrono::milliseconds dock_delay) : x_(x), y_(y), dock_delay_(dock_delay)
{
    Display* display = openDisplay().release();
    if (!display)
        return;
    display_ = display;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes{};
    // override_redirect keeps a window manager from framing or moving the tray window, so it stays
    // at (x, y).
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    window_ = XCreateWindow(display, root, x, y, icon_size, icon_size, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    const Atom selection = XInternAtom(display, name.c_str(), False);
    XSetSelectionOwner(display, selection, window_, CurrentTime);
    // The owner is read back to tell whether this connection really holds the
    // _NET_SYSTEM_TRAY_S<screen> selection.
    ready_ = XGetSelectionOwner(display, selection) == window_;
    // Without the selection, no MANAGER message is sent and no thread starts; the destructor still
    // destroys the window.
    if (!ready_)
        return;
    // Tells the clients that wait for a tray that there is one now.
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = long(selection);
    manager.xclient.data.l[2] = long(window_);
    // The MANAGER message carries the timestamp, the selection and the owner window, and goes to
    // the root under StructureNotifyMask, where clients waiting for a tray listen.
    XSendEvent(display, root, False, StructureNotifyMask, &manager);
    XSync(display, False);
    // The thread starts only after the announcement; from then on the connection is used by serve
    // alone until the destructor joins it.
    thread_ = std::thread([this] { serve(); });
}

system_tray::~system_tray()
{
    // The thread is joined before the window and connection go, because serve uses both.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (Display* display = static_cast<Display*>(display_)) {
        XDestroyWindow(display, window_);
        XCloseDisplay(display);
    }
}

void system_tray::serve()
{
    auto* display = static_cast<Display*>(display_);
    const Atom opcode = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
    constexpr long request_dock = 0;
    Window asking = 0;
    std::chrono::steady_clock::time_point due;
    while (!stop_) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Only the first SYSTEM_TRAY_REQUEST_DOCK counts: later requests are dropped while one
            // is waiting or once an icon is docked.
            if (event.type != ClientMessage || event.xclient.message_type != opcode ||
                event.xclient.data.l[1] != request_dock || asking || icon_)
                continue;
            // The dock request carries the icon window in data.l[2].
            asking = Window(event.xclient.data.l[2]);
            // With the default zero delay, the icon docks on the same pass.
            due = std::chrono::steady_clock::now() + dock_delay_;
        }
        if (asking && std::chrono::steady_clock::now() >= due) {
            // The icon is placed at the tray window's origin and sized to icon_size, 22 by 22, so
            // centre_x and centre_y fall on it.
            XReparentWindow(display, asking, window_, 0, 0);
            XResizeWindow(display, asking, icon_size, icon_size);
            XMapRaised(display, asking);
            XSync(display, False);
            // icon_ is set after XSync, so docked() becomes true only once the server has handled
            // the reparent and map.
            icon_ = asking;
            asking = 0;
        }
        // The 5 ms sleep limits how late a stop request or a due dock is noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
