#pragma once
// What the device configuration page needs of the device selection dialog
// that hosts it; the dialog implements it.

#include <wx/string.h>

#include <cstdint>

struct DetectedDevice;

class ConfigPageHost {
public:
    virtual ~ConfigPageHost() = default;

    // Leaves the page for the device list (the page is shown no device).
    virtual void CloseSubWindow() = 0;
    // The PCI vendor id of the graphics adapter that drives `device`; 0 when
    // it is not among the dialog's adapters.
    virtual uint32_t AdapterVendorOf(const DetectedDevice& device) const = 0;
    // Whether the adapter chosen for rendering is another than the one that
    // drives `device`; false while none is chosen.
    virtual bool RendersOnOtherAdapter(const DetectedDevice& device) const = 0;

    // While set, the dialog's timers and click handlers do nothing.
    bool m_busy = false;
    // "file://" URL of the extracted help pages, ending in "/"; empty when
    // they could not be extracted.
    wxString m_helpUrl;
};
