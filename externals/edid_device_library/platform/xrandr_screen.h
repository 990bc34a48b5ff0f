#pragma once
// One X screen's RandR configuration as plain values, read and changed
// through XCB.

#include "display_system.h"

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace edid::platform {

struct XrandrMode {
    uint32_t id = 0;
    DisplayMode mode;
};

struct XrandrOutput {
    uint32_t id = 0;
    std::wstring name;
    bool connected = false;
    uint32_t crtc = 0; // 0: none
    std::vector<uint32_t> crtcs; // the CRTCs that can drive it
    std::vector<uint32_t> modes;
    std::vector<uint8_t> edid; // the "EDID" property; empty when there is none
};

struct XrandrCrtc {
    uint32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mode = 0; // 0: off
    uint16_t rotation = 1;
    std::vector<uint32_t> outputs;
};

struct XrandrScreen {
    uint32_t root = 0;
    uint32_t configTimestamp = 0;
    uint32_t width = 0; // current screen size in pixels and millimetres
    uint32_t height = 0;
    uint32_t widthMm = 0;
    uint32_t heightMm = 0;
    uint32_t maximumWidth = 0;
    uint32_t maximumHeight = 0;
    uint32_t primary = 0; // output id; 0: none
    // The server is Xwayland, a Wayland compositor's X server: its RandR
    // modes are emulated, its outputs carry no EDID.
    bool xwayland = false;
    std::vector<XrandrMode> modes;
    std::vector<XrandrOutput> outputs;
    std::vector<XrandrCrtc> crtcs;

    const XrandrMode* findMode(uint32_t id) const;
};

// Refresh rate of a mode line; 0 when the clock or a total is 0.
float xrandrRefreshRate(uint32_t dotClock, uint32_t horizontalTotal, uint32_t verticalTotal, uint32_t modeFlags);

// nullopt when the server lacks RandR 1.3 or a request fails.
std::optional<XrandrScreen> readXrandrScreen(xcb_connection_t* connection, int screenNumber);

// One CRTC's new configuration; mode 0 switches it off.
struct CrtcChange {
    uint32_t crtc = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t mode = 0;
    uint16_t rotation = 1;
    std::vector<uint32_t> outputs;
};

bool setXrandrScreenSize(xcb_connection_t* connection, const XrandrScreen& screen, uint32_t width, uint32_t height);
bool setXrandrCrtc(xcb_connection_t* connection, const XrandrScreen& screen, const CrtcChange& change);

} // namespace edid::platform
