#pragma once
// The detection library's face toward the rest of the process: start a
// detection pass at once or in the background, report its state, hand out the
// detected devices by index, by information block or by a text query,
// describe a device as text, and release the devices. Every function takes
// the caller's zeroed DeviceDetectionHandle; copies of it share its thread and
// list. The indexed functions throw std::out_of_range for an index outside
// the list.

#include "detection_thread.h"
#include "device_records.h"

#include <string>

// 1 started (or, at once, finished with success); 0 refused while a pass
// runs. An asynchronous start finds the state running when it returns.
int32_t DeviceDetectionStart(DeviceDetectionHandle* handle, int32_t asynchronous, int32_t includeAll);

// DetectionState; idle without a handle or thread.
int32_t DeviceDetectionGetState(DeviceDetectionHandle* handle);

// Returns when no pass runs (polling every 50 ms).
void DeviceDetectionWait(DeviceDetectionHandle* handle);

// These wait while a pass runs.
int32_t DeviceDetectionGetDeviceCount(DeviceDetectionHandle* handle);
DeviceInfo* DeviceDetectionGetDeviceInfo(DeviceDetectionHandle* handle, int32_t index);
DetectedDevice* DeviceDetectionFindDevice(DeviceDetectionHandle* handle, const DeviceInfo* info);

// Does not wait: for code that knows no pass runs.
DetectedDevice* DeviceDetectionGetDevice(DeviceDetectionHandle* handle, int32_t index);

// The first device that meets every criterion of a query such as
// "name:tarvo;serial:1234;index:0"; null when none.
DeviceInfo* DeviceDetectionSelectDevice(DeviceDetectionHandle* handle, const wchar_t* query);

// Frees the devices; with shutdown also stops the thread and frees the list.
void DeviceDetectionRelease(DeviceDetectionHandle* handle, int32_t shutdown);

// The device's description, one line per fact.
void DeviceGetInfoText(DeviceDetectionHandle* handle, const DeviceInfo* info, std::string& out);
