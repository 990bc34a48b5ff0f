#pragma once
// The graphics adapters of the PC, their vendors' names and their drivers'
// versions: for the device selection's adapter buttons, the renderer's GPU
// facts and the system information report.

#include "platform/graphics_adapter_source.h"

#include <cstdint>
#include <string>
#include <vector>

struct GraphicsAdapter {
    std::wstring description;
    uint32_t deviceId = 0;
    uint32_t vendorId = 0;
    uint64_t dedicatedVideoMemory = 0; // bytes
    std::wstring pciId;                // "PCI\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1"
    uint32_t luidLowPart = 0;
    int32_t luidHighPart = 0;
    // 0 when no other adapter of the list has the same description, else
    // 1, 2, ... in list order among those that have it.
    uint8_t index = 0;
    // Below 1 GiB of dedicated memory, or on shared memory by its source's word.
    bool sharedMemory = false;
};

// Lists the adapters of the source held in `module`, which is opened on the
// first call (when it comes in empty) and used as it is afterwards; the
// caller lets it go with the list. Skips adapters with vendor id 1. False,
// leaving the list alone, when the source cannot be read.
bool enumerateGraphicsAdapters(GraphicsAdapterModule& module, std::vector<GraphicsAdapter>& adapters);

// Numbers the adapters that share a description 1, 2, ... in list order.
void numberEqualDescriptions(std::vector<GraphicsAdapter>& adapters);

// "AMD", "NVIDIA" or "Intel" for their PCI vendor ids; any other id leaves
// `name` as it was.
void gpuVendorName(uint32_t vendorId, std::string& name);

// The installed driver's version text, or the empty text when it cannot be
// found; never fails. NVIDIA's driver gives major.minor, any other the
// kernel DRM driver's major.minor.patch level.
std::string& gpuDriverVersion(uint32_t vendorId, uint32_t deviceId, std::string& version);
// The same from a given source.
std::string& gpuDriverVersion(const GraphicsAdapterSource& source, uint32_t vendorId, uint32_t deviceId,
                              std::string& version);

// NVIDIA's driver version number v as "v / 100 . v mod 100" (47214: "472.14").
std::string nvidiaDriverVersionText(uint32_t version);
// A 64-bit driver version as its four 16-bit parts from the highest down.
std::string fourPartDriverVersionText(uint64_t version);
