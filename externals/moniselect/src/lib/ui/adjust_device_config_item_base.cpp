/*
 * Builds one check row as a vertical box: a four-column grid, then a 1-pixel grey line inset 10
 * pixels on each side. The grid holds the 30x30 category icon and a text panel of three stacked
 * lines. The category line sits at indent 10, the name and status lines at 20. The 16x16 state
 * icon and a 24x24 info button with the "action_adjust_info" icon follow. Only column 1, the text
 * panel, takes spare width. Labels start white with placeholder text, and both icons start with no
 * image.
 */
#include "adjust_device_config_item_base.h"

#include "form_kit.h"

AdjustDeviceConfigItemBase::AdjustDeviceConfigItemBase(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                       const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    const wxColour white = FormColour("rgb(255,255,255)");
    auto* i1 = new wxBoxSizer(wxVERTICAL);
    SetSizer(i1);
    auto* i2 = FormFlexGrid(1, 4, 0, 0);
    i2->AddGrowableCol(1);
    i2->AddGrowableRow(0);
    AddTo(i1, i2, 1, wxEXPAND | wxTOP | wxBOTTOM, 4);
    // Created with an empty bitmap; the image arrives later through SetSVG.
    m_statusIcon = new StaticSVG(this, wxID_ANY, wxBitmap(), wxDefaultPosition, DialogUnits(this, 30, 30));
    AddTo(i2, m_statusIcon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
    m_textPanel = FormPanel(this, wxSize(-1, -1));
    AddTo(i2, m_textPanel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Three equal-height rows in one column; only the status line is added with wxEXPAND.
    auto* i3 = new wxGridSizer(3, 1, 0, 0);
    m_textPanel->SetSizer(i3);
    m_categoryLabel = FormLabel<wxStaticText>(m_textPanel, "Category", white, 10);
    AddTo(i3, m_categoryLabel, 0, wxLEFT, 10);
    m_nameLabel = FormLabel<wxStaticText>(m_textPanel, "Name", white, 10);
    AddTo(i3, m_nameLabel, 0, wxLEFT, 20);
    m_statusLabel = FormLabel<wxStaticText>(m_textPanel, "Status", white, 10);
    AddTo(i3, m_statusLabel, 0, wxEXPAND | wxLEFT, 20);
    m_stateIcon = new StaticSVG(this, wxID_ANY, wxBitmap(), wxDefaultPosition, DialogUnits(this, 16, 16));
    AddTo(i2, m_stateIcon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    m_infoButton = FormPanel<PanelButton>(this, wxSize(24, 24), "rgb(42,42,42)");
    // The info button keeps its cell while hidden, so the state icon stays in place.
    AddTo(i2, m_infoButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 10);
    auto* i4 = new wxGridSizer(1, 1, 0, 0);
    m_infoButton->SetSizer(i4);
    m_infoIcon = FormIcon(m_infoButton, "action_adjust_info", 12);
    AddTo(i4, m_infoIcon, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_bottomLine = FormPanel(this, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(i1, m_bottomLine, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "AdjustDeviceConfigItemBase", wxSize(850, 100));
}
