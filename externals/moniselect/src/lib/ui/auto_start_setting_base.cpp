/*
 * Builds the auto-start strip as a one-row, seven-column flex grid. Six 30x20 grey buttons each
 * hold a white label centred in a 1x1 grid. The explanation text follows in column 6, the only
 * column that grows. A table of member addresses lets one loop create every button and label and
 * store them in the protected fields in choice order.
 */
#include "auto_start_setting_base.h"

#include "form_kit.h"

AutoStartSettingBase::AutoStartSettingBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                           long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // The 2-pixel gap is plain pixels, the explanation's border scales.
    auto* strip = FormFlexGrid(1, 7, 0, 2);
    strip->AddGrowableCol(6);
    strip->AddGrowableRow(0);
    SetSizer(strip);
    const wxColour white = FormColour("rgb(255,255,255)");
    // Each entry holds the addresses of the two members to fill, so the loop writes the fields
    // directly.
    struct Choice {
        PanelButton** button;
        StaticTextFixed** label;
        const char* text;
    };
    const Choice choices[] = {
        {&m_offButton, &m_offLabel, "off"},
        {&m_oneSecondButton, &m_oneSecondLabel, "1sec"},
        {&m_twoSecondsButton, &m_twoSecondsLabel, "2sec"},
        {&m_threeSecondsButton, &m_threeSecondsLabel, "3sec"},
        {&m_fourSecondsButton, &m_fourSecondsLabel, "4sec"},
        {&m_fiveSecondsButton, &m_fiveSecondsLabel, "5sec"},
    };
    for (const Choice& choice : choices) {
        // Stores the new button in its member and keeps a local copy for the calls below.
        PanelButton* button = *choice.button = FormPanel<PanelButton>(this, wxSize(30, 20), "rgb(42,42,42)");
        AddTo(strip, button, 0, wxEXPAND | wxALL, 0);
        auto* grid = new wxGridSizer(1, 1, 0, 0);
        button->SetSizer(grid);
        *choice.label = FormLabel(button, choice.text, white, 16);
        AddTo(grid, *choice.label, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    }
    // Column 6 takes spare width, and the text is centred within it.
    m_descriptionLabel = FormLabel(this, "Automatically start after x seconds.", white, 16);
    AddTo(strip, m_descriptionLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "AutoStartSettingBase", wxSize(950, 40));
}
