#pragma once
// One check row of the configuration page: a category with its icon, and a
// verdict (name, coloured message, state icon).

#include "adjust_device_config_item_base.h"

class AdjustDeviceConfigItem : public AdjustDeviceConfigItemBase {
public:
    AdjustDeviceConfigItem(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void SetTitle(const wxString& icon, const wxString& category);
    // Level 0 white, 1 warning, 2 error; another level keeps the colour.
    void SetState(int level, const wxString& name, const wxString& icon, const wxString& message);

    using AdjustDeviceConfigItemBase::m_categoryLabel;
    using AdjustDeviceConfigItemBase::m_infoButton;
    using AdjustDeviceConfigItemBase::m_nameLabel;
    using AdjustDeviceConfigItemBase::m_stateIcon;
    using AdjustDeviceConfigItemBase::m_statusIcon;
    using AdjustDeviceConfigItemBase::m_statusLabel;
};
