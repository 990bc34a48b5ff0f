#pragma once
// What the kernel tells about graphics adapters and their connectors, read
// below a root folder ("/" on a running system, a fixture tree in tests):
//   sys/bus/pci/devices/<slot>/{class,vendor,device,subsystem_vendor,
//       subsystem_device,revision,mem_info_vram_total}
//   sys/class/drm/card<N>-<TYPE>-<M>/{status,edid}, sys/class/drm/card<N>/device
//   proc/driver/nvidia/gpus/<slot>/information ("Model:" line)

#include "display_system.h"

#include <filesystem>

namespace edid::platform {

struct SysfsConnector {
    std::wstring name;    // "card0-HDMI-A-1"
    std::wstring adapter; // the card's PCI slot; empty when it is no listed adapter
    Connector connector = Connector::unknown;
    bool connected = false;
    std::vector<uint8_t> edid;
};

struct SysfsDisplays {
    std::vector<Adapter> adapters; // PCI display controllers, in slot order
    std::vector<SysfsConnector> connectors; // in name order
};

SysfsDisplays readSysfsDisplays(const std::filesystem::path& root);

// An adapter's locally unique id, made from its PCI slot "DDDD:BB:DD.F":
// the domain as high part, 0x10000 | bus << 8 | device << 3 | function as low
// part (never 0). False for a text that is no slot.
bool pciSlotLuid(std::string_view slot, uint32_t& lowPart, int32_t& highPart);

// "card0-HDMI-A-1" and "HDMI-A-0" become "HDMI-1" and "HDMI-0", "DisplayPort-0"
// "DP-0": the names under which X servers usually list the same connectors.
std::wstring commonConnectorName(std::wstring_view name);

} // namespace edid::platform
