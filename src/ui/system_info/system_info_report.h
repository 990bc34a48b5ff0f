#pragma once
// The system information report: the build, the PC, the given SLM devices
// with their EDID, every screen of the detection, the renderer's graphics
// card (when a renderer is given) and the PC's graphics adapters, as UTF-8
// text. It keeps no state and throws nothing of its own.

#include "edid_device_library/device_records.h"

#include <ostream>
#include <vector>

class SLMRenderer3D;

// Writes the whole report into `out`, whose locale becomes "C" and whose
// numbers stay in fixed notation with two decimals afterwards. Each device
// must be an information block of the detection's list. Waits while a
// detection pass of the handle runs.
void writeSystemInfoReport(DeviceDetectionHandle& detection, const std::vector<const DeviceInfo*>& devices,
                           SLMRenderer3D* renderer, std::ostream& out);
