#pragma once
// A real window manager (openbox) on $DISPLAY, for the tests of a window's
// state and stacking as a user's desktop has them; what it holds of the
// windows it manages; and an ordinary window of another client, such as a
// user's terminal beside the process's windows, or one that no window manager
// handles, such as a menu. Every wait has a time-out.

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
    // Starts openbox with its output into `log` and waits up to `patience`
    // until it manages windows.
    window_manager(const std::filesystem::path& log, std::chrono::milliseconds patience);
    window_manager(const window_manager&) = delete;
    window_manager& operator=(const window_manager&) = delete;
    // Ends it by its pid, and by force when it has not ended within 10 s.
    ~window_manager();

    bool ready() const { return ready_; }

private:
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
// The window that the window manager holds the window in (its parent), a
// new one each time it takes the window anew; 0 for none.
unsigned long holder_of(unsigned long window);
// Activates the window as a user does from a task bar, and returns once the
// window manager has handled that; false when it has not within `patience`.
bool activate(unsigned long window, std::chrono::milliseconds patience);
// Returns once the window manager has handled what the X server had for it
// before: its answer to a request to configure a window it manages (any),
// which every window manager answers; false when none came within `patience`.
bool caught_up(unsigned long window, std::chrono::milliseconds patience);

} // namespace managed_windows
