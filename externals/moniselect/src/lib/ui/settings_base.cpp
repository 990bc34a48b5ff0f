#include "settings_base.h"

#include "form_kit.h"

SettingsBase::SettingsBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    auto* page = FormFlexGrid(3, 1, 0, 0);
    page->AddGrowableCol(0);
    page->AddGrowableRow(1);
    SetSizer(page);
    m_separator = FormPanel(this, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(page, m_separator, 0, wxEXPAND, 0);
    m_contentPanel = FormPanel(this, wxSize(-1, -1));
    m_contentPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    AddTo(page, m_contentPanel, 0, wxEXPAND, 0);
    m_buttonBar = FormPanel(this, wxSize(-1, -1));
    auto* bar = new wxGridSizer(1, 1, 0, 0);
    m_buttonBar->SetSizer(bar);
    AddTo(page, m_buttonBar, 0, wxEXPAND | wxALIGN_BOTTOM, 0);
    m_buttonClose = FormPanel<PanelButton>(m_buttonBar, wxSize(100, 20), "rgb(8,85,164)");
    auto* button = new wxGridSizer(1, 1, 0, 0);
    m_buttonClose->SetSizer(button);
    AddTo(bar, m_buttonClose, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    m_buttonCloseLabel = FormLabel(m_buttonClose, "Close", FormColour("rgb(255,255,255)"), 16);
    AddTo(button, m_buttonCloseLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "SettingsBase", wxSize(950, 510));
}
