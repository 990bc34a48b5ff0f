/*
 * Builds the separator between device rows: a dark panel whose vertical box holds one grey line,
 * inset 20 device-independent pixels on each side.
 */
#include "device_spacer_base.h"

#include "form_kit.h"

DeviceSpacerBase::DeviceSpacerBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    auto* box = new wxBoxSizer(wxVERTICAL);
    SetSizer(box);
    m_separatorLine = FormPanel(this, wxSize(-1, -1), "rgb(136,136,136)");
    AddTo(box, m_separatorLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
    // The 4-pixel minimum height gives the line its thickness inside a panel that asks for 6
    // dialog units of height.
    m_separatorLine->SetMinSize(wxSize(-1, 4));
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "DeviceSpacerBase", wxSize(600, 6));
}

DeviceSpacer::DeviceSpacer(wxWindow* parent)
    : DeviceSpacerBase(parent, wxID_ANY, wxDefaultPosition, wxSize(600, 6), wxTAB_TRAVERSAL)
{
}
