#pragma once
// The two generated on/off switch layouts: a blue "on" pill, a red-orange
// "off" pill and a caption, side by side. The settings page's switch has a
// fixed text as caption, the device row's a plain static text.

#include "panel_button.h"
#include "static_text_fixed.h"

#include <wx/panel.h>

template <typename Caption>
class SwitchLayout : public wxPanel {
public:
    ~SwitchLayout() override = default;

protected:
    SwitchLayout(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                 const char* className, wxSize initialSize);

    PanelButton* m_buttonOn;
    wxPanel* m_knobOn;
    wxStaticText* m_textOn;
    PanelButton* m_buttonOff;
    wxStaticText* m_textOff;
    wxPanel* m_knobOff;
    Caption* m_label;
};

class OnOffSwitchBase : public SwitchLayout<StaticTextFixed> {
public:
    OnOffSwitchBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
};

class DeviceOnOffSwitchBase : public SwitchLayout<wxStaticText> {
public:
    DeviceOnOffSwitchBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
};
