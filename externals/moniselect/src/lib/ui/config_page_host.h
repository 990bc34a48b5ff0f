#pragma once
// What the device configuration page needs of the device selection dialog
// that hosts it; the dialog implements it.

#include <wx/string.h>

class ConfigPageHost {
public:
    virtual ~ConfigPageHost() = default;

    // Leaves the page for the device list (the page is shown no device).
    virtual void CloseSubWindow() = 0;

    // While set, the dialog's timers and click handlers do nothing.
    bool m_busy = false;
    // "file://" URL of the extracted help pages, ending in "/"; empty when
    // they could not be extracted.
    wxString m_helpUrl;
};
