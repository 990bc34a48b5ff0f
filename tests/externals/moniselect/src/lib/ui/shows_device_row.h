#pragma once
// Whether a window shows a device row on screen: the device selection
// dialog has drawn its list.

#include "moniselect/src/lib/ui/device_entry.h"

inline bool ShowsADeviceRow(const wxWindow& window)
{
    for (const wxWindow* child : window.GetChildren()) {
        if ((dynamic_cast<const DeviceEntry*>(child) && child->IsShownOnScreen()) || ShowsADeviceRow(*child))
            return true;
    }
    return false;
}
