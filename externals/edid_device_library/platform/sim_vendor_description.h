#pragma once
// The vendor drivers and injected faults of a simulated display description
// (docs/simulated-displays.md). Monitors are named by their labels, adapters
// by theirs; what a statement leaves out takes the monitor's defaults.

#include "gpu_vendor_driver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace edid::platform {

enum class GpuVendor { nvidia, amd, intel };

struct SimDriver {
    std::wstring adapter;
    GpuVendor vendor = GpuVendor::nvidia;
    bool quadro = false;
};

struct SimNvidiaDisplay {
    std::wstring monitor;
    std::optional<uint32_t> displayId;
    bool limitedRange = false;
    std::optional<uint32_t> connectorType;
    std::vector<DisplayMode> customDisplays;
    std::vector<NvViewport> mosaic; // empty: in no Mosaic
};

struct SimAmdDisplay {
    std::wstring monitor;
    std::optional<int32_t> connectorType;
    bool limitedRange = false;
    bool connected = true;
    bool mapped = true;
};

struct SimIntelDisplay {
    std::wstring monitor;
    std::optional<uint32_t> displayId;
    uint32_t colorSetting = 2;
    uint32_t delayMs = 0; // how long reading its colour setting takes
};

struct SimWmiConnection {
    std::wstring monitor;
    std::optional<uint32_t> technology; // nullopt: none reported
};

struct SimAdlModule {
    std::string library = "atiadlxx.dll";
    std::vector<std::string> missingEntryPoints;
};

struct SimVendorDescription {
    std::vector<SimDriver> drivers;
    std::vector<SimNvidiaDisplay> nvidia;
    std::vector<SimAmdDisplay> amd;
    std::vector<SimIntelDisplay> intel;
    std::vector<SimWmiConnection> wmi;
    SimAdlModule adl;
};

// A call that fails, for one monitor or for all, the next `times` times
// (always without); `count` is the value a counting fault reports.
struct SimFault {
    std::string call;
    std::wstring monitor;
    std::optional<int64_t> times;
    int64_t count = 0;
};

} // namespace edid::platform
