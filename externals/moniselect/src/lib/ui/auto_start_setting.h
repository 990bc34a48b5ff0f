#pragma once
// The auto-start choice of the settings page: exactly one of "off" and 1 to
// 5 seconds is highlighted, and m_delay holds it in milliseconds (0: off).

#include "auto_start_setting_base.h"

#include <array>

// The delays that the strip offers besides "off": whole seconds in this
// range, in milliseconds.
constexpr int shortestAutoStartDelay = 1000;
constexpr int longestAutoStartDelay = 5000;

class AutoStartSetting : public AutoStartSettingBase {
public:
    AutoStartSetting(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // 1000 to 5000 in whole seconds select that choice; anything else "off".
    void SetDelay(int milliseconds);

    int m_delay = 0;

private:
    // The choices in order: off, then 1 to 5 seconds.
    std::array<PanelButton*, 6> Choices() const;
    // Stores the delay of choice `index` (0 off, 1-5 seconds) and colours
    // the buttons.
    void Select(int index);
};
