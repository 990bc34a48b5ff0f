#pragma once
// The text button of the forms: a flat button of a size in dialog units with
// one white 16-point label centred in its 1 x 1 grid.

#include "panel_button.h"
#include "static_text_fixed.h"

// Builds the button, adds it to `sizer` with `flags` and `border` and
// returns it; its label goes to `label`.
PanelButton* MakeLabelButton(wxWindow* parent, wxSizer* sizer, wxSize sizeInDialogUnits, const char* colour,
                             int flags, int border, const char* text, StaticTextFixed*& label);
