#pragma once
// The device selection's entry points for the rest of the process.

#include "device_selection_result.h"

// Chooses the SLM device on the main thread. With a device query ("-slm"),
// one detection pass picks the device without a window, on the adapter the
// selector ("-gpu") names or else the device's own. Without a query, or when
// it picks nothing and the dialog is allowed, the dialog asks the user.
// 1 with a device in `result`, else 0. `result` must be zeroed.
int32_t SelectDevice(const wchar_t* productName, const wchar_t* version, const wchar_t* build,
                     const wchar_t* fullVersion, const wchar_t* deviceQuery, bool dialogAllowed,
                     const wchar_t* adapterSelector, DeviceSelectionResult& result);

// Writes the first adapter that the selector "name:...;low:...;high:..."
// picks into `result`; false when none is picked. Logs the criteria and the
// outcome (always).
bool SelectGpu(const wchar_t* adapterSelector, DeviceSelectionResult& result);

// Runs the device selection dialog to its end, starting wx for it when the
// process has no wx application (the dialog is then the main window, else
// modal); 1 when the user chose a device. 0 with `result` zeroed when wx
// cannot start (no display).
int32_t ShowDeviceSelection(const wchar_t* productName, const wchar_t* version, const wchar_t* build,
                            const wchar_t* fullVersion, DeviceSelectionResult& result);

// Runs the dialog with its settings file, modal or as the application's main
// window, and logs the chosen device; true with a device in `result`. False
// at once, with `result` zeroed, while another dialog is open.
bool RunDeviceSelectionForm(const wchar_t* productName, const wchar_t* version, const wchar_t* build,
                            const wchar_t* fullVersion, bool modal, DeviceSelectionResult& result);

// Ends the device selection dialog when one is open: the selection dialog
// through its finish step (no device, the device list handed over); another
// modal dialog ends its loop with 0, any other is closed by force. Main thread only; does
// nothing when no dialog is open.
void CloseDeviceSelection();
void CloseDeviceSelectionForm();
