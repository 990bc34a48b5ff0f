#pragma once
// A real Wayland desktop for the tests of a Wayland session: weston on the
// test's X display ($DISPLAY; its x11 backend shows each output as a window
// there) with Xwayland, the X server through which X programs run on such a
// desktop. Ended, with its Xwayland, when the object goes. Every wait has a
// time-out.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class wayland_desktop {
public:
    // Starts weston with `outputs` outputs of width x height side by side
    // (the first at 0,0), its log into `log` (removed when the object goes),
    // and waits up to `patience` until its Xwayland serves with all of them
    // as RandR outputs.
    wayland_desktop(int outputs, int width, int height, const std::filesystem::path& log,
                    std::chrono::milliseconds patience);
    wayland_desktop(const wayland_desktop&) = delete;
    wayland_desktop& operator=(const wayland_desktop&) = delete;
    ~wayland_desktop();

    bool ready() const { return ready_; }
    // The compositor's socket as WAYLAND_DISPLAY names it (below $XDG_RUNTIME_DIR).
    const std::string& wayland_display() const { return wayland_display_; }
    // Its Xwayland as DISPLAY names it, ":N"; empty when it did not start.
    const std::string& x_display() const { return x_display_; }

    // An Xwayland RandR output with a mode set, and its rectangle.
    struct x_output {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Those of the Xwayland server `display` names, in its order; empty when
    // it cannot be reached.
    static std::vector<x_output> x_outputs(const std::string& display);

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    std::string wayland_display_;
    std::string x_display_;
    bool ready_ = false;
};
