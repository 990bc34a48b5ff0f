#pragma once
// The detection library's view of the operating system's displays: graphics
// adapters, their outputs with the monitors connected to them (and every EDID
// byte each monitor reports), the desktop screens, modes, and the display
// paths that tie outputs to sources (scan-out engines). Every call is
// thread-safe. A source drives one or more outputs at one mode and desktop
// position; outputs on one source, or on sources at one position, are clones.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace edid::platform {

enum class Connector { unknown, vga, dvi, hdmi, displayPort };

struct Adapter {
    std::wstring name;        // the adapter's label; PCI slot on the real system
    std::wstring description; // what the driver calls the adapter
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subsystemId = 0; // subsystem device id in the high, vendor id in the low 16 bits
    uint32_t revision = 0;
    uint64_t dedicatedVideoMemory = 0; // bytes; 0 when unknown
    uint32_t luidLowPart = 0;
    int32_t luidHighPart = 0;
    bool sharedMemory = false;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    float refreshRate = 0; // Hz; 0 when the timing does not say

    bool operator==(const DisplayMode& other) const
    {
        return width == other.width && height == other.height && refreshRate == other.refreshRate;
    }
};

struct Output {
    std::wstring name;    // every mode and path call addresses the output by it
    std::wstring adapter; // Adapter::name; empty when unknown
    Connector connector = Connector::unknown;
    std::wstring monitor; // Monitor::id; empty when nothing is connected
    std::wstring source;  // the source driving it; empty when it is off the desktop
};

struct Monitor {
    std::wstring id;          // unique and stable while the monitor stays connected
    std::wstring output;      // Output::name
    std::wstring description; // the EDID monitor name, else the output's name
    std::vector<uint8_t> edid; // base block and extensions as reported; empty when unreadable
    bool attachedToDesktop = false;
    // The system's record of the monitor: whether it can be opened, where it
    // is kept ("<folder>/<entry>"), and the key under which the monitor's
    // output lists it. A part that cannot be read is empty.
    bool recordReadable = true;
    std::wstring path;
    std::wstring driverKey;
};

// One output's area of the desktop.
struct Screen {
    std::wstring output;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool primary = false;
};

// A possible pairing of a source and an output; active when the source drives it.
struct DisplayPath {
    std::wstring source;
    std::wstring adapter; // the source's adapter
    std::wstring output;
    std::wstring monitor; // the monitor on the output; empty when none
    bool active = false;
};

class DisplaySystem {
public:
    virtual ~DisplaySystem() = default;

    virtual std::vector<Adapter> adapters() = 0;
    virtual std::vector<Output> outputs() = 0;
    virtual std::vector<Monitor> monitors() = 0;
    virtual std::vector<Screen> screens() = 0;
    // nullopt when the output is off the desktop or unknown.
    virtual std::optional<DisplayMode> currentMode(const std::wstring& output) = 0;
    // The modes the output offers, and its unfiltered list.
    virtual std::vector<DisplayMode> modes(const std::wstring& output) = 0;
    virtual std::vector<DisplayMode> rawModes(const std::wstring& output) = 0;
    // Switches the output's source to the offered mode of that size whose
    // rate is nearest (within half a hertz); false when there is none or the
    // change fails.
    virtual bool setMode(const std::wstring& output, const DisplayMode& mode) = 0;
    // Applies the output's current mode again; false when it has none or the
    // change fails.
    bool reapplyCurrentMode(const std::wstring& output);
    virtual std::vector<DisplayPath> paths() = 0;
    // Makes exactly the active paths of the list active (at most one per
    // output); false, with nothing changed, when a path is unknown or the
    // change fails.
    virtual bool applyPaths(const std::vector<DisplayPath>& paths) = 0;
    // True where the desktop's own display settings set the modes (a Wayland
    // compositor, whose Xwayland only emulates them): setMode and applyPaths
    // change nothing there and return false.
    virtual bool modesSetByDesktop() { return false; }
};

// "1920x1080@59.94"
std::string formatMode(const DisplayMode& mode);
std::optional<DisplayMode> parseMode(std::string_view text);

// "PCI\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1"
std::wstring pciIdText(const Adapter& adapter);

Connector connectorFromName(std::string_view name);

} // namespace edid::platform
