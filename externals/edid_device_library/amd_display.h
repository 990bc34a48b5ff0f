#pragma once
// AMD's display library (ADL): loading it, finding a device's display, and
// its output colour format. The process's library record is the vendor
// session's (vendor_session.h); the functions taking it expect its mutex held.

#include "device_records.h"
#include "vendor_session.h"

// 0 when ADL is usable, -1 when not. A library that cannot be loaded or
// lacks an entry point is never tried again.
int32_t AdlLoad(AdlLibrary& library);

// ADL's result, or -1 when the entry point is missing.
int32_t AdlGetAdapterCount(AdlLibrary& library, int32_t& count);
int32_t AdlGetAdapterInfo(AdlLibrary& library, std::vector<edid::platform::AdlAdapterInfo>& adapters);
int32_t AdlGetDisplayInfo(AdlLibrary& library, int32_t adapterIndex,
                          std::vector<edid::platform::AdlDisplayInfo>& displays, int32_t forceDetect);
int32_t AdlGetPixelFormat(AdlLibrary& library, int32_t adapterIndex, int32_t displayIndex, int32_t& format);
int32_t AdlSetPixelFormat(AdlLibrary& library, int32_t adapterIndex, int32_t displayIndex, int32_t format);

// The connected and mapped display of the device's output whose name is the
// device's EDID monitor name.
bool DeviceFindAdlDisplay(DetectedDevice* device, edid::platform::AdlDisplayInfo& display);

// Query: 1 not as required, 2 as required (RGB full range); set: 2 done;
// 0 when ADL cannot answer or does not know the device.
int32_t DeviceColorFormatAmd(DetectedDevice* device, bool query);

// The connection class of an ADL connector type; 0 for other types.
uint16_t AdlConnectionClass(int32_t connectorType);
