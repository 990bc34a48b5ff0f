/*
 * Builds a flat button sized in dialog units and adds it to the caller's sizer. One white 16-point
 * label is centred in a 1 x 1 grid inside the button and handed back through the reference.
 */
#include "label_button.h"

#include "form_kit.h"

PanelButton* MakeLabelButton(wxWindow* parent, wxSizer* sizer, wxSize sizeInDialogUnits, const char* colour,
                             int flags, int border, const char* text, StaticTextFixed*& label)
{
    auto* button = FormPanel<PanelButton>(parent, sizeInDialogUnits, colour);
    AddTo(sizer, button, 0, flags, border);
    auto* grid = new wxGridSizer(1, 1, 0, 0);
    button->SetSizer(grid);
    label = FormLabel(button, text, FormColour("rgb(255,255,255)"), 16);
    AddTo(grid, label, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    return button;
}
