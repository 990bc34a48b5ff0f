/*
 * Builds both switch layouts from one template: a horizontal row of two 30 by 16 pills followed by
 * a caption. Only the caption's type, the class name and the starting size differ. The two
 * explicit instantiations make the template constructor available to other files.
 */
#include "switch_bases.h"

#include "form_kit.h"

template <typename Caption>
SwitchLayout<Caption>::SwitchLayout(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const char* className, wxSize initialSize)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::controls);
    const wxColour white = FormColour("rgb(255,255,255)");
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(box);

    m_buttonOn = FormPanel<PanelButton>(this, wxSize(30, 16), "rgb(8,85,164)");
    AddTo(box, m_buttonOn, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 0);
    // The knob sits on the left, with the text in the growing column beside it. The off pill
    // mirrors this: text first in a growing column, then the knob on the right.
    auto* onGrid = FormFlexGrid(1, 2, 0, 0);
    onGrid->AddGrowableRow(0);
    onGrid->AddGrowableCol(1);
    m_buttonOn->SetSizer(onGrid);
    m_knobOn = FormPanel(m_buttonOn, wxSize(12, -1), "rgb(255,255,255)");
    AddTo(onGrid, m_knobOn, 0, wxLEFT | wxTOP | wxBOTTOM | wxEXPAND, 4);
    m_textOn = FormLabel<wxStaticText>(m_buttonOn, "on", white, 9);
    AddTo(onGrid, m_textOn, 0, wxALL | wxALIGN_CENTER, 0);

    m_buttonOff = FormPanel<PanelButton>(this, wxSize(30, 16), "rgb(242,108,78)");
    AddTo(box, m_buttonOff, 0, wxTOP | wxBOTTOM | wxALIGN_CENTER_VERTICAL, 0);
    auto* offGrid = FormFlexGrid(1, 2, 0, 0);
    offGrid->AddGrowableRow(0);
    offGrid->AddGrowableCol(0);
    m_buttonOff->SetSizer(offGrid);
    m_textOff = FormLabel<wxStaticText>(m_buttonOff, "off", white, 9);
    AddTo(offGrid, m_textOff, 0, wxALL | wxALIGN_CENTER, 0);
    m_knobOff = FormPanel(m_buttonOff, wxSize(12, -1), "rgb(255,255,255)");
    AddTo(offGrid, m_knobOff, 0, wxRIGHT | wxTOP | wxBOTTOM | wxEXPAND, 4);

    m_label = FormLabel<Caption>(this, "Label", white, 18);
    AddTo(box, m_label, 0, wxLEFT | wxALIGN_CENTER, 5);
    FinishPanel(this, className, initialSize);
}

// A one-line switch that starts at 400 by 20, against 48 high for the device row.
OnOffSwitchBase::OnOffSwitchBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : SwitchLayout(parent, id, pos, size, style, "OnOffSwitchBase", wxSize(400, 20))
{
}

DeviceOnOffSwitchBase::DeviceOnOffSwitchBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style)
    : SwitchLayout(parent, id, pos, size, style, "DeviceOnOffSwitchBase", wxSize(400, 48))
{
}

// Needed because the constructor is defined only here; a Caption type without an instantiation
// would not link.
template class SwitchLayout<StaticTextFixed>;
template class SwitchLayout<wxStaticText>;
