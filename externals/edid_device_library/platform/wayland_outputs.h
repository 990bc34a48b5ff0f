#pragma once
// The Wayland compositor's outputs as its clients see them: wl_output's name,
// make, model, current mode and scale, and xdg-output's place and size on the
// desktop (in the logical pixels that Xwayland's screens have). Read through
// a connection of its own to the compositor that WAYLAND_DISPLAY names; every
// round trip is bounded, so a compositor that does not answer costs the
// patience and no more.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace edid::platform {

constexpr const char* waylandOutputNamesVariable = "PIXOLUNE_WAYLAND_OUTPUT_NAMES";

struct WaylandOutput {
    std::wstring name;  // "HDMI-A-1", "HDMI-1", "screen0"; empty when the compositor names none
    std::wstring make;  // the EDID's maker as the compositor says it: "DEL", "Dell Inc."
    std::wstring model; // the EDID's monitor name, or its product code
    int32_t x = 0;      // the logical rectangle on the desktop
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t modeWidth = 0; // the current mode, in the monitor's pixels
    int32_t modeHeight = 0;
    int32_t refreshMillihertz = 0; // the current mode's rate; 0 when not said
    int32_t scale = 1;     // wl_output's whole-number scale
    int32_t transform = 0; // wl_output's transform; odd ones turn by a quarter
};

// The desktop does not show the output's logical pixels one to one: a scale
// other than 1, or (fractional scaling) a logical size other than the mode's.
bool isScaled(const WaylandOutput& output);

// Whether the output is turned by a quarter (90 or 270 degrees, flipped or not).
bool turnedByAQuarter(const WaylandOutput& output);

// The rates monitors run at, from 1 Hz to 1000 Hz: a rate outside them (a
// compositor's 1 mHz or 2147483647 mHz) is no monitor's.
constexpr int32_t lowestMonitorMillihertz = 1000;
constexpr int32_t highestMonitorMillihertz = 1000000;

// The output's rate in Hz; nullopt when it said none (0) or one that no
// monitor runs at.
std::optional<float> monitorRate(const WaylandOutput& output);

struct WaylandOutputs {
    std::vector<WaylandOutput> outputs; // in the order the compositor announced them
    std::string problem; // why they could not be read; empty when they were
    // The problem may pass (the compositor did not answer in time, the link
    // broke, its socket could not be reached), so reading again later may
    // succeed; false for a lasting one (WAYLAND_DISPLAY unset, no xdg-output).
    bool mayPass = false;
};

WaylandOutputs readWaylandOutputs(std::chrono::milliseconds patience);

} // namespace edid::platform
