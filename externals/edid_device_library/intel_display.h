#pragma once
// The Intel driver's display list and colour setting. The process's Intel
// state is the vendor session's (vendor_session.h); the functions taking it
// expect its mutex held.

#include "device_records.h"
#include "vendor_session.h"

#include <array>

// One display of the Intel driver's display list (gpu_vendor_driver.h).
using IntelDisplayEntry = std::array<uint32_t, edid::platform::intelEntryWords>;

// Initialises COM and creates the driver's interface; COM's or the
// interface's failure.
int32_t IntelOpen(IntelState& intel);
// Releases the interface and ends what IntelOpen initialised.
void IntelClose(IntelState& intel);

// The listed display at the device's desktop position with its size; false
// without an interface or such a display.
bool IntelFindDisplay(IntelState& intel, const DetectedDevice& device, IntelDisplayEntry& entry);

// Reads the display's colour setting into `value`; with `set` first makes it
// the required one. False without an interface or when a call fails.
bool IntelColorSetting(IntelState& intel, uint32_t displayId, int32_t& value, bool set);

// Query: 1 not as required, 2 as required; set: 2 done; 0 when the driver
// cannot answer. Queries slower than a second are answered from a cache per
// monitor until a set clears it.
int32_t DeviceColorFormatIntel(DetectedDevice* device, bool query);

// No custom timing is set on Intel graphics: always false.
bool DeviceSetCustomResolutionIntel(DetectedDevice* device, int32_t index, int32_t how);
