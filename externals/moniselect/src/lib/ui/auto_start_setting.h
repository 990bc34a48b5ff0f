#pragma once
// The auto-start choice of the settings page: exactly one of "off" and 1 to
// 5 seconds is highlighted, and m_delay holds it in milliseconds (0: off).

#include "auto_start_setting_base.h"

class AutoStartSetting : public AutoStartSettingBase {
public:
    AutoStartSetting(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // 1000 to 5000 in whole seconds select that choice; anything else "off".
    void SetDelay(int milliseconds);

    int m_delay = 0;

private:
    void OnChoiceOff(wxMouseEvent& event);
    void OnChoice1s(wxMouseEvent& event);
    void OnChoice2s(wxMouseEvent& event);
    void OnChoice3s(wxMouseEvent& event);
    void OnChoice4s(wxMouseEvent& event);
    void OnChoice5s(wxMouseEvent& event);
    // Stores the delay of choice `index` (0 off, 1-5 seconds) and colours
    // the buttons.
    void Select(int index);
};
