/*
 * Builds the side bar entry as a flat button whose 3x1 grid holds an empty top spacer, the white
 * main label and the black sub text. The grid gives every row the height of the tallest, and the
 * entry starts at 300 by 100.
 */
#include "sidebar_item_base.h"

#include "form_kit.h"

SidebarItemBase::SidebarItemBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : PanelButton(parent, id, pos, size, style)
{
    UseBitmapGroup(BitmapGroup::dialog);
    auto* grid = new wxGridSizer(3, 1, 0, 0);
    SetSizer(grid);
    m_topSpacer = FormPanel(this, wxSize(-1, -1));
    AddTo(grid, m_topSpacer, 0, wxALL, 5);
    m_label = FormLabel(this, "Label", FormColour("rgb(255,255,255)"), 12, wxSize(-1, -1), wxALIGN_CENTRE);
    m_label->SetName("Label");
    AddTo(grid, m_label, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    m_subText = FormLabel<wxStaticText>(this, "SubText", FormColour("rgb(0,0,0)"), 8, wxSize(-1, -1), wxALIGN_CENTRE);
    m_subText->SetName("SubText");
    AddTo(grid, m_subText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    FinishPanel(this, "SidebarItemBase", wxSize(300, 100));
}
