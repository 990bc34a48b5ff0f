#pragma once
// One detection pass: finds the monitors the display system knows, reads
// their EDIDs, identifies the maker's devices, matches each kept monitor to
// the output that drives it, its desktop screen, its adapter's LUID and the
// monitors at the same desktop position, and completes every listed device
// with its serial number, colour format state, connection class and current
// mode. Failures are logged while debug logging is on and affect one monitor.

#include "device_records.h"

#include <string>

// "MONITOR\QVR8132\<driverKey>": how an output lists its monitor.
std::wstring DeviceBuildMonitorId(const uint8_t* edid, const std::wstring& driverKey);

// "<output>/<monitor id>": a device's devName, its monitor below the output
// that drives it.
std::wstring DeviceBuildDevName(const std::wstring& output, const std::wstring& monitorId);

// Appends the monitors found to the handle's list (which must exist); keeps
// monitors that are no device of the maker when `includeAll`. True unless
// there is no handle or list.
bool DeviceDetectionScan(DeviceDetectionHandle* handle, bool includeAll);

// The scan, then the completion of every device of the handle's list. The
// devices created refer back to `handle` only while the pass runs: their
// back-reference is cleared at its end.
bool DeviceDetectionRun(DeviceDetectionHandle* handle, bool includeAll);
