#pragma once
// The maker's device models: how each is recognised from its EDID, and its
// pixel pitch, modes, display name, serial rule, serial text and custom timings.

#include "device_records.h"

#include <cstdint>

// A complete video timing; polarities are 1 positive, 0 negative.
struct CustomTiming {
    uint16_t horizontalActive;
    uint16_t horizontalTotal;
    uint16_t horizontalFrontPorch;
    uint16_t horizontalSyncWidth;
    uint16_t horizontalSyncPolarity;
    uint16_t verticalActive;
    uint16_t verticalTotal;
    uint16_t verticalFrontPorch;
    uint16_t verticalSyncWidth;
    uint16_t verticalSyncPolarity;
    float refreshRate;
    uint32_t interlaced;
};

// Sets info.model from the EDID; on a match applies the model's parameters
// and returns true, else sets the EDID monitor name as display name.
bool DeviceIdentify(DetectedDevice* device);

// Pixel pitch, modes in table order and display name of info.model.
void DeviceSetModelParameters(DetectedDevice* device);

// Whether the model keeps the EDID serial number `serial` (read as signed);
// never for a serial of 0 or below.
bool DeviceModelAcceptsSerial(uint32_t model, int32_t serial);

// The model's serial text into a buffer of at least 20 bytes; 1 when written.
int32_t DeviceGetSerialText(const DeviceInfo* info, char* buffer, int32_t size);

// 1 and the timing for the model's mode `kind` when it needs one, else 0 with
// `timing` untouched.
int32_t DeviceModelGetCustomTiming(uint32_t model, int32_t kind, CustomTiming* timing);
