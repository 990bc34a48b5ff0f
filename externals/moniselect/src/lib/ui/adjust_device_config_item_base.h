#pragma once
// The generated check row of the configuration page: a large category icon,
// three text lines, a small state icon, a small info button and a grey line
// under them.

#include "panel_button.h"
#include "static_svg.h"

#include <wx/stattext.h>

class AdjustDeviceConfigItemBase : public wxPanel {
public:
    AdjustDeviceConfigItemBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~AdjustDeviceConfigItemBase() override = default;

protected:
    StaticSVG* m_statusIcon;
    wxPanel* m_textPanel;
    wxStaticText* m_categoryLabel;
    wxStaticText* m_nameLabel;
    wxStaticText* m_statusLabel;
    StaticSVG* m_stateIcon;
    PanelButton* m_infoButton;
    StaticSVG* m_infoIcon;
    wxPanel* m_bottomLine;
};
