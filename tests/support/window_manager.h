#pragma once
// A real window manager on $DISPLAY (openbox, or another of those Debian's
// desktops run), for the tests of a window's state, place and stacking as a
// user's desktop has them; what it holds of the
// windows it manages; and an ordinary window of another client, such as a
// user's terminal beside the process's windows, or one that no window manager
// handles, such as a menu. Every wait has a time-out.

#include "session_bus.h"
#include "x_windows.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A white top-level window at the place asked, with a title, shown until it goes.
class ordinary_window {
public:
    ordinary_window(const std::string& title, const x_windows::place& where);
    ordinary_window(const ordinary_window&) = delete;
    ordinary_window& operator=(const ordinary_window&) = delete;
    ~ordinary_window();

    // 0 when it could not be made.
    unsigned long id() const { return window_; }
    // Takes it off the screen, and so out of the window manager's hands, but keeps it.
    void hide();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// A window in one colour (0xRRGGBB) at the place asked that no window
// manager handles (override-redirect, as menus and tool tips are): above the
// others, shown until it goes.
class unmanaged_window {
public:
    unmanaged_window(const x_windows::place& where, unsigned long rgb);
    unmanaged_window(const unmanaged_window&) = delete;
    unmanaged_window& operator=(const unmanaged_window&) = delete;
    ~unmanaged_window();

    // 0 when it could not be made.
    unsigned long id() const { return window_; }

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

class window_manager {
public:
    // The window managers of Debian's desktops on X11: openbox's and
    // fluxbox's, XFCE's, icewm's, KDE Plasma's (with its default decoration)
    // and GNOME's.
    enum class kind { openbox, fluxbox, xfwm4, icewm, kwin_x11, mutter };
    static std::string name_of(kind which);

    // Starts openbox, or the one named, with its output into `log` (its
    // settings, where it needs some, beside it) and waits up to `patience`
    // until it manages windows.
    window_manager(const std::filesystem::path& log, std::chrono::milliseconds patience);
    window_manager(kind which, const std::filesystem::path& log, std::chrono::milliseconds patience);
    window_manager(const window_manager&) = delete;
    window_manager& operator=(const window_manager&) = delete;
    // Ends it by its pid, and by force when it has not ended within 10 s.
    ~window_manager();

    bool ready() const { return ready_; }

private:
    // Its own, for those that want one (ended after the window manager).
    std::optional<session_bus> bus_;
    // Shown before the window manager starts, and kept until it has ended,
    // so that no later window gets its id while the window manager still
    // acts on it.
    ordinary_window probe_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

namespace managed_windows {

// The window the window manager manages (_NET_CLIENT_LIST) with this title; nullopt for none.
std::optional<unsigned long> find(const std::string& title);
// The managed windows from the bottom of the stack to its top (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> stacking();
// Whether the window manager keeps the window above the others (_NET_WM_STATE_ABOVE in its state).
bool kept_above(unsigned long window);
// Whether the window is shown, whatever frame holds it.
bool shown(unsigned long window);
// Whether the window manager draws a frame with a title bar around the
// window (_NET_FRAME_EXTENTS).
bool framed(unsigned long window);
// The frame's widths around the window (_NET_FRAME_EXTENTS); nullopt while
// the window manager has not said.
struct extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<extents> frame_extents(unsigned long window);
// Where what holds the window on the screen is: the window manager's frame
// around it (the window's ancestor that is a child of the root, with any
// border the window manager draws beyond what it tells), or the window
// itself; nullopt when it is gone.
std::optional<x_windows::place> frame_place(unsigned long window);
// The window that the window manager holds the window in (its parent), a
// new one each time it takes the window anew; 0 for none.
unsigned long holder_of(unsigned long window);
// Activates the window as a user does from a task bar, and returns once the
// window manager has handled that; false when it has not within `patience`.
bool activate(unsigned long window, std::chrono::milliseconds patience);
// Drags the window as a user does, by the point (x, y) of its frame (its
// title bar) to (to_x, to_y) with the left button: the pointer moves in
// steps, each once the window manager has moved the window with the one
// before, and the button is let go at the end. False when the window did
// not follow within `patience`.
bool drag(unsigned long window, int x, int y, int to_x, int to_y, std::chrono::milliseconds patience);
// Returns once the window manager has handled what the X server had for it
// before: its answer to a request to configure a window it manages (any),
// which every window manager answers; false when none came within `patience`.
bool caught_up(unsigned long window, std::chrono::milliseconds patience);

} // namespace managed_windows
