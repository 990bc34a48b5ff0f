#include "device_selection.h"

#include "device_selection_state.h"
#include "edid_device_library/device_detection.h"
#include "process/support/log.h"

#include <wx/dialog.h>

namespace {

wxDialog* openDialog = nullptr;

// The device that the command line's query picks, with the adapter its
// selector picks or else the device's own; no window is shown.
int32_t SelectPresetDevice(const wchar_t* deviceQuery, const wchar_t* adapterSelector, DeviceSelectionResult& result)
{
    DeviceDetectionHandle detection{};
    DeviceDetectionStart(&detection, 0, 0);
    DeviceInfo* info = DeviceDetectionSelectDevice(&detection, deviceQuery);
    const DetectedDevice* device = DeviceDetectionFindDevice(&detection, info);
    if (!device) {
        DeviceDetectionRelease(&detection, 1);
        return 0;
    }
    result.detection = detection;
    result.device = info;
    if (!SelectGpu(adapterSelector, result))
        SetSelectedAdapter(result, device->gpuDescription, device->luidLowPart, device->luidHighPart);
    return 1;
}

} // namespace

int32_t SelectDevice(const wchar_t* productName, const wchar_t* version, const wchar_t* build,
                     const wchar_t* fullVersion, const wchar_t* deviceQuery, bool dialogAllowed,
                     const wchar_t* adapterSelector, DeviceSelectionResult& result)
{
    if (deviceQuery && *deviceQuery) {
        if (SelectPresetDevice(deviceQuery, adapterSelector, result))
            return 1;
        if (!dialogAllowed)
            return 0;
    }
    return ShowDeviceSelection(productName, version, build, fullVersion, result);
}

// The dialog is not built yet: it closes at once without a device.
int32_t ShowDeviceSelection(const wchar_t* /*productName*/, const wchar_t* /*version*/, const wchar_t* /*build*/,
                            const wchar_t* /*fullVersion*/, DeviceSelectionResult& result)
{
    log_debug(log_level::information, L"Starting device selection dialogue.");
    result = DeviceSelectionResult{};
    return 0;
}

wxDialog* OpenDeviceSelectionDialog()
{
    return openDialog;
}

void SetOpenDeviceSelectionDialog(wxDialog* dialog)
{
    openDialog = dialog;
}

void CloseDeviceSelection()
{
    CloseDeviceSelectionForm();
}

void CloseDeviceSelectionForm()
{
    if (!openDialog)
        return;
    if (openDialog->IsModal())
        openDialog->EndModal(0);
    else
        openDialog->Close(true);
}
