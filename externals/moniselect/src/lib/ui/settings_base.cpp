/*
 * Lays out the settings page as a three-row grid: a 1-pixel grey separator, a content panel with
 * an empty vertical sizer for Settings to fill, and a bottom bar holding the blue Close label
 * button. Only the content row grows, so the bar stays at the bottom as the page is resized.
 */
#include "settings_base.h"

#include "form_kit.h"
#include "label_button.h"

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
    m_buttonClose = MakeLabelButton(m_buttonBar, bar, wxSize(100, 20), "rgb(8,85,164)",
                                    wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8, "Close", m_buttonCloseLabel);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "SettingsBase", wxSize(950, 510));
}
