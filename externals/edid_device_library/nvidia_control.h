#pragma once
// NVIDIA display control: the output colour format of a device, the custom
// display that one model's modes need, whether a Quadro-class card is
// present, and a device's display id, Mosaic membership and connector type.
// Once NVIDIA's interface has failed to start, every call gives its neutral
// answer without asking the driver again.

#include "device_records.h"

// Query: 1 not as required (limited range), 2 as required; set: 2 done;
// 0 when the driver cannot answer.
int32_t DeviceColorFormatNvidia(DetectedDevice* device, bool query);

// Applies (how 0 or 1) or only looks for (how 2) the custom display of the
// device's mode `index`; true when it is in place or exists.
bool DeviceSetCustomResolutionNvidia(DetectedDevice* device, int32_t index, int32_t how);

bool NvidiaHasQuadroGpu();

// Whether NVIDIA's interface starts: false where its driver is not
// installed (the default driver drives the card).
bool NvidiaDriverAvailable();

// Sets nvidiaDisplayId, the Mosaic flag with rows and cols, and the
// connection class when the device has none yet.
void DeviceQueryNvidiaMosaic(DetectedDevice* device);
