#pragma once
// The simulated display description: a UTF-8 text file, one statement a line.
//
//   adapter  NAME pci=VVVV:DDDD [subsys=SSSSSSSS] [rev=RR] [luid=LOW[:HIGH]] [vram=MIB] [shared] desc="TEXT"
//   monitor  NAME adapter=NAME connector=HDMI|DP|DVI|VGA  EDID
//   screen   MONITOR WxH@HZ at X,Y [primary]
//   modes    MONITOR WxH@HZ [WxH@HZ ...]
//   rawmodes MONITOR WxH@HZ [WxH@HZ ...]
//
// EDID is edid=HEX (128 bytes or more), edid-file=PATH (relative to the
// file) or a generated block: id=QVR product=0x8132 [name="QV TARVO-2.1"] [serial=123].
// Names are defined before they are used. Each monitor has an output of its
// own, named after its connector and counted per connector kind ("HDMI-1",
// "DP-1", "DP-2"), and each adapter one source per monitor on it ("CRTC-0",
// "CRTC-1", ... across adapters in file order). Monitors with a screen line
// are on the desktop; those at one place with one mode on one adapter share
// a source (clones). An adapter without luid gets its position in the file,
// counted from 1, as the low part.
//
// The vendor drivers and injected faults of the same machine:
//
//   driver  ADAPTER nvidia|amd|intel [quadro] [library=atiadlxx|atiadlxy] [missing=ENTRY,...]
//   nvidia  MONITOR [display=ID] [range=full|limited] [connector=VGA|DVI|HDMI|DP|N]
//   custom  MONITOR WxH@HZ [...]
//   mosaic  MONITOR LEFT,TOP,RIGHT,BOTTOM [...]
//   amd     MONITOR [range=full|limited] [connector=...] [unmapped] [disconnected]
//   intel   MONITOR [display=ID] [color=N] [delay=MS]
//   wmi     MONITOR technology=N|none
//   fault   CALL [MONITOR] [times=N] [count=N]
//
// docs/simulated-displays.md describes every statement and its defaults.

#include "display_state.h"
#include "sim_vendor_description.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace edid::platform {

struct SimDescription {
    DisplayState displays;
    SimVendorDescription vendor;
    std::vector<SimFault> faults;
};

struct SimLoad {
    std::string origin;   // the file, or the name a test gave the text
    std::string error;    // "FILE:LINE: reason"; empty when the description was read
    SimDescription description; // empty when there is an error
};

// `folder` is where edid-file paths start.
SimLoad parseSimDescription(std::string_view text, const std::string& origin, const std::filesystem::path& folder);
SimLoad readSimDescription(const std::filesystem::path& file);

} // namespace edid::platform
