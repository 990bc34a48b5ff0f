#pragma once
// The on/off switch: shows exactly one of its two pills. A press on a pill
// toggles it and then reaches the handlers bound on the switch itself, which
// see the new value.

#include "switch_bases.h"

class OnOffSwitch : public OnOffSwitchBase {
public:
    OnOffSwitch(wxWindow* parent, const wxString& label, wxWindowID id = wxID_ANY,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxTAB_TRAVERSAL);

    void SetValue(bool value);

    bool m_value = false;

private:
    void OnClick(wxMouseEvent& event);
};

// The device row's switch, which the row keeps hidden.
class DeviceOnOffSwitch : public DeviceOnOffSwitchBase {
public:
    using DeviceOnOffSwitchBase::DeviceOnOffSwitchBase;
};
