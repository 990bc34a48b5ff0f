#pragma once
// The generated row shown when no device is found: a hint, a help link and
// the "Additional Settings" and "Quit App" buttons.

#include "panel_button.h"
#include "static_svg.h"
#include "static_text_fixed.h"

class wxGenericHyperlinkCtrl;

class NoDeviceEntryBase : public wxPanel {
public:
    NoDeviceEntryBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~NoDeviceEntryBase() override = default;

protected:
    wxPanel* m_separatorLine;
    StaticTextFixed* m_noDeviceLabel;
    wxStaticText* m_restartDriverHint;
    wxGenericHyperlinkCtrl* m_whereIsMyDeviceLink;
    PanelButton* m_settingsButton;
    StaticSVG* m_settingsIcon;
    wxStaticText* m_settingsLabel;
    PanelButton* m_quitButton;
    StaticSVG* m_quitIcon;
    wxStaticText* m_quitLabel;
};
