#pragma once
// The machine's displays: X's RandR outputs, CRTCs (the sources) and modes,
// with the kernel's adapters, connector kinds and EDIDs from sysfs. Without
// an X display the kernel's connectors stand alone: monitors and EDIDs, no
// desktop. Outputs are named as X names them, sources "CRTC-<n>" in X's order.

#include "display_state.h"
#include "sysfs_displays.h"
#include "xrandr_screen.h"

#include <filesystem>
#include <memory>

namespace edid::platform {

// The displays X and the kernel report together: an X output takes the
// adapter, connector kind (and EDID, when X has none) of the kernel connector
// with the same EDID or the same common name; alone on a machine with one
// adapter it takes that adapter.
DisplayState combineDisplays(const SysfsDisplays& kernel, const std::optional<XrandrScreen>& x);

// The CRTC configurations that turn `current` into `next`: first the CRTCs
// that lose or change outputs are switched off, then the changed ones set.
// nullopt when a mode of `next` is not one of X's.
std::optional<std::vector<CrtcChange>> crtcChanges(const XrandrScreen& x, const DisplayState& current,
                                                   const DisplayState& next);

class XrandrDisplaySystem : public StateDisplaySystem {
public:
    // `root` is where sys/ and proc/ are read; X is the $DISPLAY server
    // unless `useX` is false.
    explicit XrandrDisplaySystem(std::filesystem::path root = "/", bool useX = true);
    ~XrandrDisplaySystem() override;

protected:
    DisplayState readState() override;
    bool writeState(const DisplayState& current, const DisplayState& next) override;

private:
    class Connection;

    std::filesystem::path root_;
    std::unique_ptr<Connection> connection_; // null without X
    std::optional<XrandrScreen> screen_;     // as last read
};

} // namespace edid::platform
