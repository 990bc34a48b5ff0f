#pragma once
// What the device selection hands back to start-up.

#include "edid_device_library/device_records.h"

#include <cstdint>
#include <string_view>

struct DeviceSelectionResult {
    static constexpr size_t adapterDescriptionUnits = 64;

    // Owns the device list that holds `device`; the caller releases it with
    // DeviceDetectionRelease (shutdown 1).
    DeviceDetectionHandle detection;
    // The chosen device; null when none was chosen.
    DeviceInfo* device;
    // An SLMRenderer3D::RendererKind; the device selection hands back 0.
    int32_t graphicsApi;
    // The chosen adapter, zero-terminated; empty when none.
    wchar_t adapterDescription[adapterDescriptionUnits];
    uint32_t adapterLuidLowPart;
    int32_t adapterLuidHighPart;
};

// Writes the adapter into the result. A description that does not fit with
// its terminating zero leaves the field empty; the LUID is stored all the same.
void SetSelectedAdapter(DeviceSelectionResult& result, std::wstring_view description, uint32_t luidLowPart,
                        int32_t luidHighPart);
