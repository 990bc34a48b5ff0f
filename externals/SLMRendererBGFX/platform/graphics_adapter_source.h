#pragma once
// Where this platform finds its graphics adapters and their drivers'
// versions: the simulated display layer's adapters while it is active (so
// that every part of the process sees the same adapters, PCI ids and LUIDs),
// else the kernel's PCI display controllers read below a root folder ("/" on
// a running system, a fixture tree in tests).

#include "edid_device_library/platform/display_system.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class GraphicsAdapterSource {
public:
    virtual ~GraphicsAdapterSource() = default;

    // In the source's order; nullopt when the source cannot be read.
    virtual std::optional<std::vector<edid::platform::Adapter>> adapters() const = 0;
    // The loaded NVIDIA driver's version as major and minor number.
    virtual std::optional<std::vector<uint32_t>> nvidiaDriverVersion() const = 0;
    // The kernel DRM driver's version (major, minor, patch level) of the
    // adapter with these PCI ids.
    virtual std::optional<std::vector<uint32_t>> drmDriverVersion(uint32_t vendorId, uint32_t deviceId) const = 0;
};

// The source, chosen when it is opened and kept by its holder.
using GraphicsAdapterModule = std::shared_ptr<const GraphicsAdapterSource>;

GraphicsAdapterModule openGraphicsAdapterSource();

// Where the machine's sys/, proc/ and dev/ are read by sources opened later.
void setGraphicsAdapterRoot(std::filesystem::path root);
