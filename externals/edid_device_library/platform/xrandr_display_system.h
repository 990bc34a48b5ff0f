#pragma once
// The machine's displays: X's RandR outputs, CRTCs (the sources) and modes,
// with the kernel's adapters, connector kinds and EDIDs from sysfs. Without
// an X display the kernel's connectors stand alone: monitors and EDIDs, no
// desktop. Outputs are named as X names them, sources "CRTC-<n>" in X's order.
// When X is Xwayland, the Wayland compositor's outputs tie Xwayland's outputs
// to the kernel's connectors, and modes and paths are left to the desktop.

#include "display_state.h"
#include "sysfs_displays.h"
#include "wayland_ties.h"
#include "xrandr_screen.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

namespace edid::platform {

// The displays X and the kernel report together: an X output takes the
// adapter, connector kind (and EDID, when X has none) of the kernel connector
// that a Wayland compositor's output ties it to, else of the one with the same
// EDID or the same common name; alone on a machine with one adapter it takes
// that adapter.
DisplayState combineDisplays(const SysfsDisplays& kernel, const std::optional<XrandrScreen>& x,
                             const std::vector<WaylandTie>& ties = {});

// The CRTC configurations that turn `current` into `next`: first the CRTCs
// that lose or change outputs are switched off, then the changed ones set.
// nullopt when a mode of `next` is not one of X's.
std::optional<std::vector<CrtcChange>> crtcChanges(const XrandrScreen& x, const DisplayState& current,
                                                   const DisplayState& next);

class XrandrDisplaySystem : public StateDisplaySystem {
public:
    // `root` is where sys/ and proc/ are read; X is the server `xDisplay`
    // names (empty: $DISPLAY's) unless `useX` is false.
    explicit XrandrDisplaySystem(std::filesystem::path root = "/", bool useX = true, std::string xDisplay = {});
    ~XrandrDisplaySystem() override;

    bool modesSetByDesktop() override;
    // What the last read found of a Wayland desktop; empty on any other.
    WaylandReport waylandReport();

protected:
    DisplayState readState() override;
    bool writeState(const DisplayState& current, const DisplayState& next) override;

private:
    class Connection;

    // The compositor's outputs tied to X's and the kernel's, read again
    // whenever Xwayland's outputs change, and a while after a read that
    // failed for a cause that may pass; the report logged when it changes.
    std::vector<WaylandTie> waylandTies(const SysfsDisplays& kernel);
    void noteWaylandReport(WaylandReport report);

    std::filesystem::path root_;
    std::unique_ptr<Connection> connection_; // null without X
    std::optional<XrandrScreen> screen_;     // as last read
    std::atomic<bool> xwayland_{false};
    std::wstring waylandReadFor_; // Xwayland's outputs as they were when wayland_ was read
    WaylandOutputs wayland_;
    std::chrono::steady_clock::time_point waylandRetryAt_; // a failed read that may pass is tried again from then
    std::mutex reportMutex_;
    WaylandReport report_;
};

} // namespace edid::platform
