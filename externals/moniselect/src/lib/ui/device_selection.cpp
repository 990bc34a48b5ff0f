#include "device_selection.h"

#include "device_selection_form.h"
#include "device_selection_state.h"
#include "edid_device_library/device_detection.h"
#include "process/support/log.h"
#include "wx_app_instance.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

namespace {

// Weak: the dialog deletes itself at idle time, before its run has ended.
wxWeakRef<wxDialog> openDialog;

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

int32_t ShowDeviceSelection(const wchar_t* productName, const wchar_t* version, const wchar_t* build,
                            const wchar_t* fullVersion, DeviceSelectionResult& result)
{
    log_debug(log_level::information, L"Starting device selection dialogue.");
    bool created = false;
    if (!wxTheApp) {
        log_debug(log_level::information, L"Create wxApp instance.");
        created = CreateWxAppInstance();
        if (!created) {
            // No dialog without the toolkit: the process serves without a device.
            log_entry(log_level::error).append(L"The device selection dialogue cannot be shown: wxWidgets did not start.");
            result = DeviceSelectionResult{};
            return 0;
        }
    }
    const bool ok = RunDeviceSelectionForm(productName, version, build, fullVersion, !created, result);
    if (created) {
        log_debug(log_level::information, L"Destroying wxApp instance.");
        DestroyWxAppInstance();
    }
    return ok ? 1 : 0;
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
    // The selection dialog ends through its finish step also when modal, so
    // that the caller gets the device list.
    if (auto* form = dynamic_cast<DeviceSelectionForm*>(openDialog.get()))
        form->Close(true);
    else if (openDialog->IsModal())
        openDialog->EndModal(0);
    else
        openDialog->Close(true);
}
