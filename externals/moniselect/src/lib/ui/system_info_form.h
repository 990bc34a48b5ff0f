#pragma once
// The device selection's window of the system information report: the
// report of every detected device (no graphics card part: no renderer runs
// yet), copied to the clipboard on request, closed with OK (wxID_OK).

#include "system_info_form_base.h"

#include "edid_device_library/device_records.h"

#include <vector>

class SystemInfoForm : public SystemInfoFormBase {
public:
    // Writes the report once, from the detection and its listed devices;
    // keeps neither.
    SystemInfoForm(wxWindow* parent, DeviceDetectionHandle& detection, const std::vector<const DeviceInfo*>& devices);

private:
    void OnTitleLeftDown(wxMouseEvent& event);
    void OnCopy(wxMouseEvent& event);
    void OnOk(wxMouseEvent& event);
    void OnShow(wxShowEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// What the selection dialog's information button does after cancelling its
// countdown: the form on all devices of the detection, in index order,
// centred on `opener` and shown modally; returns the modal result.
int RunSystemInfoForm(wxWindow* opener, DeviceDetectionHandle& detection);
