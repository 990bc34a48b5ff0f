#pragma once
// Display mode control of a detected device's output.

#include "device_records.h"

// How a mode is set: set it; set it and take the custom timing path whenever
// the driver does not offer it; only test whether it can be set.
enum ModeSetHow : int32_t {
    ModeSetHowSet = 0,
    ModeSetHowSetOrCustom = 1,
    ModeSetHowTest = 2,
};

// Applies the output's current mode again; false when it has none or the
// change fails.
bool DeviceReapplyMode(DetectedDevice* device);
