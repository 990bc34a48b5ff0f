#pragma once
// On a Wayland desktop the compositor knows which of its outputs is which
// monitor, and Xwayland's screens know neither connector nor EDID. Each of
// the compositor's outputs is tied to a kernel connector: by name, as
// compositors name outputs after DRM connectors ("HDMI-A-1" as KWin, sway and
// weston's DRM backend name them, "HDMI-1" as mutter does), else by the EDID's
// maker and monitor name; and to the Xwayland RandR output that covers the
// same rectangle, where a window shows on that monitor.

#include "sysfs_displays.h"
#include "wayland_outputs.h"
#include "xrandr_screen.h"

#include <string>
#include <vector>

namespace edid::platform {

struct WaylandTie {
    WaylandOutput output;
    std::wstring connector; // SysfsConnector::name; empty when none is tied
    std::wstring xOutput;   // XrandrOutput::name; empty when none is tied
    std::wstring why;       // why one of the two is missing
};

// One tie per output, in the outputs' order. Only connected connectors are
// tied, each to one output at most.
std::vector<WaylandTie> tieWaylandOutputs(const std::vector<WaylandOutput>& outputs,
                                          const std::vector<SysfsConnector>& connectors, const XrandrScreen& x);

// What the log and pixolune-list-devices say of a Wayland desktop: the
// outputs seen with their ties, and warnings: why the outputs could not be
// read, why an output or a connected connector is tied to nothing (its
// monitor then is no device), and which outputs the desktop scales.
struct WaylandReport {
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
};

WaylandReport reportWaylandTies(const WaylandOutputs& read, const std::vector<WaylandTie>& ties,
                                const std::vector<SysfsConnector>& connectors);

} // namespace edid::platform
