#pragma once
// The display process's windows as another X client meets them, for the
// end-to-end tests and the benchmarks: top-level windows found by their
// title and resized as a window manager resizes them while the user drags an
// edge, the link of a window's client to the X server cut as xkill cuts it,
// what happens to a top-level window as a window manager hears of it, which
// windows were shown as top-level ones, and a system tray that takes the
// process's tray icon, so that a test can click it; and what a window shows. Each object and call opens an X connection
// of its own ($DISPLAY unless a call names another server).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace x_windows {

// A shown top-level window with this title; nullopt for none.
std::optional<unsigned long> find(const std::string& title);
// The titles of the shown top-level windows ("" for one without) on the X
// server that `display` names (not empty) instead of $DISPLAY; nullopt when
// it cannot be reached.
std::optional<std::vector<std::string>> shown_titles_on(const std::string& display);
// The X server closes the connection of the client that made the window.
bool kill_client_of(unsigned long window);
// The pointer to (x, y) and a click of `button` (1 left, 3 right) there.
bool click(int x, int y, unsigned int button);
// Presses and releases each key in turn, named as X names its keysyms
// ("Tab", "Down", "space", "Return", "a"); "Control_L+a" holds the first
// while it presses the second. The keys go where the keyboard focus is.
bool press_keys(const std::vector<std::string>& keys);
// The window that has the keyboard focus; nullopt when the server cannot be reached.
std::optional<unsigned long> focused();
// Whether the keyboard focus is on the window or on one inside it, as
// toolkits put it on a window of their own inside a dialog.
bool focus_within(unsigned long window);
// Types the text, of characters that need no Shift on a US keyboard
// (lower-case letters, digits, "/", ".", "-").
bool type_text(const std::string& text);

struct place {
    int x = 0, y = 0, width = 0, height = 0;
};
// Where a shown top-level window with this title is on the screen; nullopt for none.
std::optional<place> find_place(const std::string& title);
// A shown window with this title, a top-level window or one that a window
// manager has put into a frame of its own (weston does so on its Xwayland),
// and where it is on the screen; on the X server that `display` names
// instead of $DISPLAY when it is not empty; nullopt for none.
struct shown_window {
    unsigned long id = 0;
    place at;
};
std::optional<shown_window> find_on_screen(const std::string& title, const std::string& display = {});
// Where a window is on the screen and its size, whatever holds it (a window
// manager's frame); nullopt when it is gone.
std::optional<place> screen_place(unsigned long window);
// A window of the class `wm_class` at any depth inside a shown top-level
// window with this title, where it lies in its parent; nullopt for none.
std::optional<place> find_inner_place(const std::string& title, const std::string& wm_class);
// That window itself; nullopt for none.
std::optional<unsigned long> find_inner(const std::string& title, const std::string& wm_class);
// A shown pop-up menu (a top-level window of the type
// _NET_WM_WINDOW_TYPE_POPUP_MENU); nullopt for none.
std::optional<place> find_popup_menu();
// Whether a top-level window asks the window manager for a frame (its
// _MOTIF_WM_HINTS); nullopt when the window is gone.
std::optional<bool> asks_for_frame(unsigned long window);

} // namespace x_windows

// What a window shows, read again and again through a connection of its own.
class window_pixels {
public:
    // A window of the X server that `display` names ($DISPLAY when empty).
    explicit window_pixels(unsigned long window, const std::string& display = {});
    window_pixels(const window_pixels&) = delete;
    window_pixels& operator=(const window_pixels&) = delete;
    ~window_pixels();

    struct picture {
        int width = 0, height = 0;
        // 0xRRGGBB, row by row from the top; empty while the window is not
        // shown or when it is gone.
        std::vector<uint32_t> pixels;
    };
    picture read_picture();
    // Its pixels alone.
    std::vector<uint32_t> read() { return read_picture().pixels; }

private:
    void* display_ = nullptr;
    unsigned long window_;
};

// Resizes a window every `interval`, by `step` pixels wider and higher and
// back again, until it is destroyed.
class window_dragger {
public:
    window_dragger(unsigned long window, std::chrono::milliseconds interval, int step);
    window_dragger(const window_dragger&) = delete;
    window_dragger& operator=(const window_dragger&) = delete;
    // Puts the window back at its first size.
    ~window_dragger();

    // The resizes made so far.
    int resizes() const { return resizes_.load(); }

private:
    void run(unsigned long window, std::chrono::milliseconds interval, int step);

    std::atomic<bool> stop_{false};
    std::atomic<int> resizes_{0};
    std::thread thread_;
};

// What happens to a top-level window from the moment this is made, as a
// window manager hears of it.
class window_events {
public:
    explicit window_events(unsigned long window);
    window_events(const window_events&) = delete;
    window_events& operator=(const window_events&) = delete;
    ~window_events();

    // The events so far, in order: "unmap", "map" or "map above" (mapped,
    // with a state that asks to keep it above the others: the state as it
    // is when the map is seen), "at X,Y" (moved or resized, its position
    // then), "above on" and "above off" (its client asks to keep it above
    // the others, or no longer).
    const std::vector<std::string>& seen();

private:
    void* display_ = nullptr;
    unsigned long window_;
    std::vector<std::string> seen_;
};

// The windows mapped as children of the root window from the moment this is
// made: shown on the screen as top-level windows, however briefly.
class top_level_maps {
public:
    top_level_maps();
    top_level_maps(const top_level_maps&) = delete;
    top_level_maps& operator=(const top_level_maps&) = delete;
    ~top_level_maps();

    // False when the server could not be reached.
    bool ready() const { return display_ != nullptr; }
    // Whether this window was mapped as a top-level window since this was made.
    bool seen(unsigned long window);

private:
    void* display_ = nullptr;
    std::set<unsigned long> mapped_;
};

// The windows with a title that are mapped on an X server from the moment
// this is made, top-level ones or ones inside a window manager's frame, as
// the server tells of them while they come: one that comes and goes between
// two looks at the screen is seen all the same.
class titled_window_maps {
public:
    // On the X server that `display` names ($DISPLAY when empty).
    explicit titled_window_maps(std::string title, const std::string& display = {});
    titled_window_maps(const titled_window_maps&) = delete;
    titled_window_maps& operator=(const titled_window_maps&) = delete;
    ~titled_window_maps();

    // False when the server could not be reached.
    bool ready() const { return display_ != nullptr; }
    // Whether such a window was mapped since this was made.
    bool seen() const { return seen_.load(); }
    // Whether one is mapped now.
    bool shown() const { return shown_.load() > 0; }

private:
    void watch();

    std::string title_;
    void* display_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    std::atomic<int> shown_{0};
    std::thread thread_;
};

// Monitors of the X screen (RandR's), named and placed as a desktop's
// outputs lie, while the object lives: window managers and GTK place their
// windows and dialogs by them, on the primary one first.
class screen_monitors {
public:
    struct monitor {
        std::string name;
        x_windows::place at;
        bool primary = false;
    };
    explicit screen_monitors(const std::vector<monitor>& monitors);
    screen_monitors(const screen_monitors&) = delete;
    screen_monitors& operator=(const screen_monitors&) = delete;
    ~screen_monitors();

    // False when the server did not take them.
    bool ready() const { return ready_; }

private:
    std::vector<std::string> names_;
    bool ready_ = false;
};

// The system tray of the screen, at (x, y) with room for one icon: it owns
// the tray selection and takes into itself the first icon window that asks
// to be docked, `dock_delay` after it asked (a tray on a loaded machine, or a
// desktop's panel busy at log-in).
class system_tray {
public:
    system_tray(int x, int y, std::chrono::milliseconds dock_delay = {});
    system_tray(const system_tray&) = delete;
    system_tray& operator=(const system_tray&) = delete;
    ~system_tray();

    // False when the selection could not be taken.
    bool ready() const { return ready_; }
    // Whether an icon is docked and shown.
    bool docked() const { return icon_.load() != 0; }
    // The docked icon's window; 0 while none is.
    unsigned long icon() const { return icon_.load(); }
    // The middle of the icon on the screen.
    int centre_x() const { return x_ + icon_size / 2; }
    int centre_y() const { return y_ + icon_size / 2; }

    static constexpr int icon_size = 22;

private:
    void serve();

    int x_;
    int y_;
    std::chrono::milliseconds dock_delay_;
    bool ready_ = false;
    void* display_ = nullptr;
    unsigned long window_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long> icon_{0};
    std::thread thread_;
};
