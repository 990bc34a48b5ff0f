#pragma once
// The generated frame of the settings page: a grey line, an empty content
// area and a full-width "Close" button at the bottom.

#include "panel_button.h"
#include "static_text_fixed.h"

class SettingsBase : public wxPanel {
public:
    SettingsBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~SettingsBase() override = default;

protected:
    wxPanel* m_separator;
    wxPanel* m_contentPanel;
    wxPanel* m_buttonBar;
    PanelButton* m_buttonClose;
    StaticTextFixed* m_buttonCloseLabel;
};
