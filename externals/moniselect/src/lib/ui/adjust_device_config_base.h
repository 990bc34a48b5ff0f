#pragma once
// The generated device configuration page: a blue side bar headed "Modes";
// beside it a grey top line, the list of check rows and a footer with a
// status text, a busy indicator and the "Change Mode" and "Cancel" buttons.

#include "busy_indicator.h"
#include "panel_button.h"
#include "static_text_fixed.h"

class AdjustDeviceConfigBase : public wxPanel {
public:
    AdjustDeviceConfigBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~AdjustDeviceConfigBase() override = default;

protected:
    wxPanel* m_sidebar;
    wxPanel* m_sidebarTitlePanel;
    wxStaticText* m_modesLabel;
    wxPanel* m_topLine;
    wxPanel* m_checkList;
    wxPanel* m_footerPanel;
    wxStaticText* m_statusLabel;
    BusyIndicator* m_busyIndicator;
    PanelButton* m_changeModeButton;
    StaticTextFixed* m_changeModeLabel;
    PanelButton* m_cancelButton;
    StaticTextFixed* m_cancelLabel;
};
