#pragma once
// EDID blocks and devices for the detection library's tests.

#include "device_records.h"
#include "edid_builder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

inline EdidBlockSpec edidSpec(const std::string& id, uint16_t product, std::optional<std::string> name,
                              uint32_t serial = 0)
{
    EdidBlockSpec spec;
    spec.manufacturerId = id;
    spec.productCode = product;
    spec.serialNumber = serial;
    spec.monitorName = std::move(name);
    return spec;
}

// The bytes of the EDID base block of `spec`.
inline std::vector<uint8_t> edidBytes(const EdidBlockSpec& spec)
{
    const auto block = EdidBuildBlock(spec);
    return std::vector<uint8_t>(block.begin(), block.end());
}

// A device outside any list, with the EDID of `spec`.
inline DetectedDevice deviceWithEdid(const EdidBlockSpec& spec)
{
    DetectedDevice device;
    device.info.currentMode = -1;
    const auto block = EdidBuildBlock(spec);
    std::copy(block.begin(), block.end(), device.edid);
    return device;
}
