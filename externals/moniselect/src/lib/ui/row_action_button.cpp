/*
 * Builds one row action button: a fixed 46 x 46 panel button added to the row's sizer, holding a
 * one-column grid of two rows. The grid's growable first row centres the icon, and the label fills
 * the second with a small bottom border. The returned struct hands the caller all three widgets.
 */
#include "row_action_button.h"

#include "form_kit.h"

RowActionButton MakeRowActionButton(wxWindow* row, wxSizer* sizer, int border, const char* background,
                                    const char* icon, const char* text, long labelStyle)
{
    RowActionButton made;
    made.button = FormPanel<PanelButton>(row, wxSize(46, 46), background);
    AddTo(sizer, made.button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, border);
    auto* grid = FormFlexGrid(2, 1, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    made.button->SetSizer(grid);
    made.icon = FormIcon(made.button, icon, 19);
    AddTo(grid, made.icon, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 4);
    made.label = FormLabel<wxStaticText>(made.button, text, FormColour("rgb(149,149,149)"), 9, wxSize(-1, -1),
                                         labelStyle);
    AddTo(grid, made.label, 0, wxEXPAND | wxBOTTOM, 4);
    return made;
}
