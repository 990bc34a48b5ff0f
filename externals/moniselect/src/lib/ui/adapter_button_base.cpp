/*
 * Lays out the adapter tile: a one-cell grid holds a flat button that fills the tile inside a
 * 4-pixel border, and the button's own two-row grid holds the icon above a wrapping caption.
 */
#include "adapter_button_base.h"

#include "form_kit.h"

AdapterButtonBase::AdapterButtonBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::controls);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    auto* grid = FormFlexGrid(1, 1, 0, 0);
    // The growable cell lets the button take all the tile's space.
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    SetSizer(grid);
    m_button = FormPanel<PanelButton>(this, wxSize(-1, -1));
    AddTo(grid, m_button, 0, wxALL | wxEXPAND, 4);
    // Two rows 2 pixels apart; only row 1, the caption, grows, so the icon keeps its natural
    // height.
    auto* buttonGrid = FormFlexGrid(2, 1, 0, 2);
    buttonGrid->AddGrowableCol(0);
    buttonGrid->AddGrowableRow(1);
    m_button->SetSizer(buttonGrid);
    m_icon = FormIcon(m_button, "status_gpu", 24);
    AddTo(buttonGrid, m_icon, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 0);
    m_text = FormLabel<StaticTextAutoWrap>(m_button, "Text", FormColour("rgb(149,149,149)"), 9, wxSize(54, -1),
                                           wxALIGN_CENTER);
    AddTo(buttonGrid, m_text, 0, wxALL | wxALIGN_CENTER, 0);
    FinishPanel(this, "AdapterButtonBase", wxSize(180, 200));
}
