#pragma once
// Opens the system information form for the devices of a detection handle,
// modally on `parent`. The form is not part of this library yet: until it is
// there, nothing opens.

#include "edid_device_library/device_records.h"

#include <vector>

class wxWindow;

void ShowSystemInfoForm(wxWindow* parent, DeviceDetectionHandle* detection, const std::vector<DeviceInfo*>& devices);
