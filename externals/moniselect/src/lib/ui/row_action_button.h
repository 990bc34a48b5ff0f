#pragma once
// The square action button of the device rows: a 46 x 46 flat button with
// its icon above its two-line grey label, each in its own grid row.

#include "panel_button.h"
#include "static_svg.h"

#include <wx/stattext.h>

struct RowActionButton {
    PanelButton* button;
    StaticSVG* icon;
    wxStaticText* label;
};

// Builds the button and adds it to `sizer` with `border` at the sides;
// `labelStyle` is the label's text style.
RowActionButton MakeRowActionButton(wxWindow* row, wxSizer* sizer, int border, const char* background,
                                    const char* icon, const char* text, long labelStyle);
