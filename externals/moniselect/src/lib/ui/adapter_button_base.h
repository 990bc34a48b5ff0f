#pragma once
// The generated graphics-adapter tile: a flat button filling the tile with a
// graphics-card icon above a wrapping caption.

#include "panel_button.h"
#include "static_svg.h"
#include "static_text_auto_wrap.h"

class AdapterButtonBase : public wxPanel {
public:
    AdapterButtonBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~AdapterButtonBase() override = default;

protected:
    PanelButton* m_button;
    StaticSVG* m_icon;
    StaticTextAutoWrap* m_text;
};
