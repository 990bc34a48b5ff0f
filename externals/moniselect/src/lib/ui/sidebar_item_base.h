#pragma once
// The generated entry of a side bar list: a flat button with a main text and
// a small text under it, in three rows of equal height.

#include "panel_button.h"
#include "static_text_fixed.h"

class SidebarItemBase : public PanelButton {
public:
    SidebarItemBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~SidebarItemBase() override = default;

protected:
    wxPanel* m_topSpacer;
    StaticTextFixed* m_label;
    wxStaticText* m_subText;
};
