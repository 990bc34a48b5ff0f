#pragma once
// The vendor queries tried in order: the output colour format and the
// connection class of a device, and the connection data the system keeps.

#include "device_records.h"

// Sets the connection class from the system's connection data (HDMI 0x10,
// DisplayPort 0x20) when the device has none yet.
void DeviceQueryWmiConnection(DetectedDevice* device);

// NVIDIA, then Intel, then AMD: the first answer that is not 0. Query: 1 not
// as required, 2 as required; set: 2 done; 0 when no vendor answered.
int32_t DeviceColorFormat(DetectedDevice* device, bool query);

// NVIDIA's display id, Mosaic and connector, then AMD's connector, then the
// system's connection data.
void DeviceDetectConnection(DetectedDevice* device);
